// Trail ribbons: world-space strips built on the CPU each frame. The fog is worked out per
// vertex: a ribbon is cut into short pieces, so it changes little across one.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uUvOffset;
uniform vec3 uEye;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv + uUvOffset;
    vColor = aColor;
    vFog = clamp((distance(uEye, aPosition) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
