// The blurred glow at its strength, screened over the picture by the blend (PostProcess::
// addBloom): glow lifts dark parts more than bright ones and never clips hard.
in vec2 vUv;
uniform sampler2D uBloom;
uniform float uStrength;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(min(texture(uBloom, vUv).rgb * uStrength, vec3(1.0)), 1.0);
}
