// Instanced meshes: each instance carries its pose, scale, colour, emission and uv offset. The
// defines are those of mesh.frag; only what it reads is passed on.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aGlow;
layout(location = 4) in vec3 iPosition;
layout(location = 5) in vec4 iRotation;
layout(location = 6) in vec3 iScale;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec2 iUvOffset;
uniform mat4 uViewProj;
out vec3 vWorld;
#if !defined(UNLIT)
out vec3 vNormal;
#endif
#if defined(TEXTURED) || defined(EMISSION_MAP)
out vec2 vUv;
#endif
out float vGlow;
out vec4 vColor;
out vec4 vEmission;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + rotate(iRotation, aPosition * iScale);
    vWorld = world;
#if !defined(UNLIT)
    vNormal = rotate(iRotation, aNormal / max(abs(iScale), vec3(1e-4)));
#endif
#if defined(TEXTURED) || defined(EMISSION_MAP)
    vUv = aUv + iUvOffset;
#endif
    vGlow = aGlow;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * vec4(world, 1.0);
}
