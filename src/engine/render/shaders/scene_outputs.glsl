// What a scene pass writes (the define comes from the pass): the picture, the picture under a
// shade (SHADE), or only its glow (GLOW, the bloom's small pass). Every scene fragment shader
// calls writeOutputs(color, glow) once with its lit colour and its glow; the compiler drops what
// the pass does not write, so the glow pass pays for no lighting. uShade is a shade laid over
// the finished picture (ScreenShade: rgb what it adds, a what it keeps of the picture), worked
// in here so it costs no pass of its own; programs whose light adds to what is there (ADDED)
// keep only their share, since the shade's own colour comes with what lies beneath them. The
// colour is clamped first, as the picture's eight bits would clamp it before a shade over it;
// without a shade the eight bits clamp it themselves (before any blending, too).
layout(location = 0) out vec4 oColor;
#ifdef SHADE
uniform vec4 uShade;
#endif
void writeOutputs(vec4 color, vec4 glow) {
#ifdef GLOW
    oColor = glow;
#elif !defined(SHADE)
    oColor = color;
#elif defined(ADDED)
    oColor = vec4(clamp(color.rgb, 0.0, 1.0) * uShade.a, color.a);
#else
    oColor = vec4(clamp(color.rgb, 0.0, 1.0) * uShade.a + uShade.rgb, color.a);
#endif
}
