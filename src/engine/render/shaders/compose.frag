// The scene picture into the window's letterbox, the bloom screened over it (BLOOM). SAME_SIZE:
// the picture has the letterbox's own size, so each pixel reads its texel as it is (uOrigin is
// the letterbox's corner in window pixels), which costs less than a filtered read. uShade: a
// shade over the whole picture (ScreenShade), laid on here rather than in a pass of its own.
in vec2 vUv;
uniform sampler2D uScene;
#ifdef SAME_SIZE
uniform ivec2 uOrigin;
#endif
#ifdef BLOOM
uniform sampler2D uBloom;
uniform float uBloomStrength;
#endif
uniform vec4 uShade;
layout(location = 0) out vec4 oColor;
void main() {
#ifdef SAME_SIZE
    vec3 c = texelFetch(uScene, ivec2(gl_FragCoord.xy) - uOrigin, 0).rgb;
#else
    vec3 c = texture(uScene, vUv).rgb;
#endif
#ifdef BLOOM
    vec3 b = texture(uBloom, vUv).rgb * uBloomStrength;
    // Screen blend: glow lifts dark parts more than bright ones and never clips hard.
    c = 1.0 - (1.0 - c) * (1.0 - b);
#endif
    oColor = vec4(c * uShade.a + uShade.rgb, 1.0);
}
