// The scene picture into the window's letterbox, scaled up when it was drawn smaller. When the
// picture has the letterbox's own size, PostProcess reads it through a nearest sampler: each
// pixel centre lands on its own texel's centre and takes it as it is, which a software
// rasteriser reads in about half the time of a texelFetch (its general fetch) or of a filtered
// read. uShade: a shade over the whole picture (ScreenShade), laid on here rather than in a pass
// of its own.
in vec2 vUv;
uniform sampler2D uScene;
uniform vec4 uShade;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    oColor = vec4(c * uShade.a + uShade.rgb, 1.0);
}
