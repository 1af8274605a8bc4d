// The scene picture scaled into the window, the bloom screened over it.
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomStrength;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    if (uBloomStrength > 0.0) {
        vec3 b = texture(uBloom, vUv).rgb * uBloomStrength;
        // Screen blend: glow lifts dark parts more than bright ones and never clips hard.
        c = 1.0 - (1.0 - c) * (1.0 - b);
    }
    oColor = vec4(c, 1.0);
}
