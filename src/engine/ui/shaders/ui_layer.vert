// The kept picture of a still interface (UiLayerCache), laid over the squares it covers: the
// corners are letterbox pixels from its bottom-left corner.
layout(location = 0) in vec2 aPixel;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aPixel / uSize;
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
