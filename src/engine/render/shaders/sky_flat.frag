// The colour the vertices worked out, as it is (the dome and the floor's lines).
in vec3 vColor;
in vec3 vGlow;
void main() {
    writeOutputs(vec4(vColor, 1.0), vec4(vGlow, 1.0));
}
