in vec2 vCorner;
in vec3 vColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    float a = max(0.0, 1.0 - r2) * (1.0 - r2);
    writeOutputs(vec4(vColor * a, 1.0), vec4(vColor * a * 0.35, 1.0));
}
