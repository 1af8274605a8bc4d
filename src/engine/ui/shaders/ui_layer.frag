// The picture has the letterbox's size and is read without filtering, so each pixel takes its
// own texel: colour already times its cover (premultiplied), laid on with "one, one minus alpha".
in vec2 vUv;
uniform sampler2D uLayer;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = texture(uLayer, vUv);
}
