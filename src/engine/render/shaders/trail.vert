// Trail ribbons: world-space strips built on the CPU each frame.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uUvOffset;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv + uUvOffset;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
