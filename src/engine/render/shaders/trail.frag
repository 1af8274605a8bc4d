in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform vec3 uEmission;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
void main() {
    vec4 c = vColor * uTint * texture(uTexture, vUv);
    // Soft edges across the ribbon.
    float edge = smoothstep(0.0, 0.18, vUv.y) * smoothstep(1.0, 0.82, vUv.y);
    c.a *= edge;
    vec3 rgb = c.rgb + uEmission;
    float fog = clamp((distance(uEye, vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    writeOutputs(vec4(mix(rgb, uFogColor, fog), c.a), vec4(rgb * 0.55 * (1.0 - fog), c.a));
}
