// What a scene pass writes (the define comes from the pass): the picture, or the picture and
// its glow (GLOW, two targets, for the bloom). Every scene fragment shader calls
// writeOutputs(color, glow) once with its lit colour and its glow.
layout(location = 0) out vec4 oColor;
#ifdef GLOW
layout(location = 1) out vec4 oGlow;
#endif
void writeOutputs(vec4 color, vec4 glow) {
    oColor = color;
#ifdef GLOW
    oGlow = glow;
#endif
}
