in vec2 vCorner;
in vec4 vColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    float a = exp(-r2 * 3.5) * (1.0 - smoothstep(0.7, 1.0, r2)) * vColor.a;
    vec3 rgb = vColor.rgb * a;
    writeOutputs(vec4(rgb, a), vec4(rgb * 0.9, a));
}
