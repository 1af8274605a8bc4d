in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform vec3 uEmission;
uniform vec3 uFogColor;
void main() {
    vec4 c = vColor * uTint * texture(uTexture, vUv);
    // Soft edges across the ribbon.
    float edge = smoothstep(0.0, 0.18, vUv.y) * smoothstep(1.0, 0.82, vUv.y);
    c.a *= edge;
    vec3 rgb = c.rgb + uEmission;
    writeOutputs(vec4(mix(rgb, uFogColor, vFog), c.a), vec4(rgb * 0.55 * (1.0 - vFog), c.a));
}
