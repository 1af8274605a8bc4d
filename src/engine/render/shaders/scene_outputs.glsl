// What a scene pass writes (the defines come from the pass): the picture, the picture and its
// glow (GLOW, two targets, for the bloom), or the glow alone (GLOW_ONLY). Every scene fragment
// shader calls writeOutputs(color, glow) once with its lit colour and its glow.
layout(location = 0) out vec4 oColor;
#ifdef GLOW
layout(location = 1) out vec4 oGlow;
#endif
void writeOutputs(vec4 color, vec4 glow) {
#ifdef GLOW_ONLY
    oColor = glow;
#else
    oColor = color;
#endif
#ifdef GLOW
    oGlow = glow;
#endif
}
