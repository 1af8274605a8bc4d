// A 16-tap box of bilinear samples, each the mean of the four texels round a corner: the mean of
// the 8x8 texels an eighth-size texel covers, read in one pass.
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = vec3(0.0);
    for (int y = -3; y <= 3; y += 2) {
        for (int x = -3; x <= 3; x += 2) {
            c += texture(uSource, vUv + uTexel * vec2(float(x), float(y))).rgb;
        }
    }
    oColor = vec4(c * (1.0 / 16.0), 1.0);
}
