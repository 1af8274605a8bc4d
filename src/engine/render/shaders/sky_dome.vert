// The sky dome round the eye: the gradient and the glow band, per vertex.
layout(location = 0) in vec3 aDirection;
uniform mat4 uRotationProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uGlowColor;
out vec3 vColor;
out vec3 vGlow;
void main() {
    float e = aDirection.y;
    vec3 color = e >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(e * 1.6, 0.0, 1.0)))
                          : mix(uHorizon, uGround, sqrt(clamp(-e * 5.0, 0.0, 1.0)));
    // A glowing band just above the horizon, fainter below it.
    float x = (e - 0.02) / (e > 0.02 ? 0.09 : 0.035);
    vec3 glow = uGlowColor * exp(-x * x) * 0.5;
    vColor = color + glow;
    vGlow = glow * 0.5;
    vec4 p = uRotationProjection * vec4(aDirection, 1.0);
    // On the far plane, whatever the dome's size.
    gl_Position = p.xyww;
}
