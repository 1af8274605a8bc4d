// Instanced meshes: each instance carries its pose, scale, colour, emission and uv offset. The
// defines are those of mesh.frag; only what it reads is passed on. Without DETAIL the light and
// the fog are worked out here, per vertex (see mesh.frag).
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
#ifdef DETAIL
out vec3 vWorld;
#if !defined(UNLIT)
out vec3 vNormal;
#endif
out vec4 vColor;
out vec4 vEmission;
#else
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
#if defined(TEXTURED)
out vec4 vColor;  // the instance's colour, times the picture there
out vec3 vLight;  // the light times what the fog leaves
#else
out vec4 vShaded;  // rgb: the lit colour in its fog; a: the colour's alpha
#endif
out vec4 vEmission;  // rgb: the emission in its fog; a: its floor under the glow
out vec4 vFog;       // rgb: the fog's colour times its share; a: what the fog leaves
#endif
#if defined(TEXTURED) || defined(EMISSION_MAP)
out vec2 vUv;
#endif
out float vGlow;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + rotate(iRotation, aPosition * iScale);
#if defined(TEXTURED) || defined(EMISSION_MAP)
    vUv = aUv + iUvOffset;
#endif
    vGlow = aGlow;
#ifdef DETAIL
    vWorld = world;
#if !defined(UNLIT)
    vNormal = rotate(iRotation, aNormal / max(abs(iScale), vec3(1e-4)));
#endif
    vColor = iColor;
    vEmission = iEmission;
#else
#if defined(UNLIT)
    vec3 light = vec3(1.0);
#else
    vec3 n = normalize(rotate(iRotation, aNormal / max(abs(iScale), vec3(1e-4))));
    // Wrapped diffuse, squared, as mesh.frag's.
    float w = dot(n, uToLight) * 0.5 + 0.5;
    vec3 light = uAmbient + uLightColor * (w * w);
#endif
    float fog = clamp((distance(uEye, world) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    float clear = 1.0 - fog;
#if defined(TEXTURED)
    vColor = iColor;
    vLight = light * clear;
#else
    vShaded = vec4(iColor.rgb * light * clear, iColor.a);
#endif
    vEmission = vec4(iEmission.rgb * clear, iEmission.a);
    vFog = vec4(uFogColor * fog, clear);
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
