// The bloom alone; the blend does the screen (1 - (1 - scene)(1 - bloom)).
in vec2 vUv;
uniform sampler2D uBloom;
uniform float uBloomStrength;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(min(texture(uBloom, vUv).rgb * uBloomStrength, vec3(1.0)), 1.0);
}
