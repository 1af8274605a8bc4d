// What a scene pass writes (the define comes from the pass): the picture, or the picture and
// its glow (GLOW, two targets, for the bloom). Every scene fragment shader calls
// writeOutputs(color, glow) once with its lit colour and its glow. uShade is a shade laid over
// the finished picture (ScreenShade: rgb what it adds, a what it keeps of the picture), worked
// in here so it costs no pass of its own; programs whose light adds to what is there (ADDED)
// keep only their share, since the shade's own colour comes with what lies beneath them. The
// colour is clamped first, as the picture's eight bits would clamp it before a shade over it.
layout(location = 0) out vec4 oColor;
#ifdef GLOW
layout(location = 1) out vec4 oGlow;
#endif
uniform vec4 uShade;
void writeOutputs(vec4 color, vec4 glow) {
#ifdef ADDED
    oColor = vec4(clamp(color.rgb, 0.0, 1.0) * uShade.a, color.a);
#else
    oColor = vec4(clamp(color.rgb, 0.0, 1.0) * uShade.a + uShade.rgb, color.a);
#endif
#ifdef GLOW
    oGlow = glow;
#endif
}
