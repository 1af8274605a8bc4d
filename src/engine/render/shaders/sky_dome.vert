// The sky dome round the eye: the gradient and the glow band, per vertex.
layout(location = 0) in vec3 aDirection;
uniform mat4 uRotationProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uGlowColor;
uniform vec2 uBloom;  // the bloom laid over the picture: strength (0: none), spread (sine units)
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
    if (uBloom.x > 0.0) {
        // The bloom's share of the band (its glow is vGlow), blurred here: a Gaussian of width w
        // blurred by one of deviation s is one of width sqrt(w^2 + 2 s^2), lower by as much. The
        // band's two widths meet smoothly across its peak, as its blurred sides would.
        float d = e - 0.02;
        float s = uBloom.y;
        float w = mix(0.035, 0.09, smoothstep(-s, s, d));
        float wide = w * w + 2.0 * s * s;
        vec3 bloom = min(uGlowColor * (0.25 * uBloom.x * w * inversesqrt(wide)) * exp(-d * d / wide),
                         vec3(1.0));
        // Screened over the colour, as the bloom's blend lays it (PostProcess::addBloom).
        vec3 c = clamp(vColor, 0.0, 1.0);
        vColor = c + bloom * (1.0 - c);
    }
    vec4 p = uRotationProjection * vec4(aDirection, 1.0);
    // On the far plane, whatever the dome's size.
    gl_Position = p.xyww;
}
