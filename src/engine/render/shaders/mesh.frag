// Meshes with fog. The defines are the material's features, each set a program of its own (a
// software renderer runs both sides of every branch, texture reads included): TEXTURED (a
// picture times the colour), EMISSION_MAP (a glowing pattern adds light), UNLIT (no lighting),
// and the quality level's DETAIL (specular highlight and rim light).
in vec3 vWorld;
#if !defined(UNLIT)
in vec3 vNormal;
#endif
#if defined(TEXTURED) || defined(EMISSION_MAP)
in vec2 vUv;
#endif
in float vGlow;
in vec4 vColor;
in vec4 vEmission;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
#ifdef EMISSION_MAP
uniform sampler2D uEmissionMap;
#endif
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
void main() {
#ifdef TEXTURED
    vec4 base = vColor * texture(uTexture, vUv);
#else
    vec4 base = vColor;
#endif
    vec3 emission = vEmission.rgb * max(vGlow, vEmission.a);
#ifdef EMISSION_MAP
    emission += texture(uEmissionMap, vUv).rgb;
#endif
    vec3 color = base.rgb;
#if !defined(UNLIT)
    vec3 n = normalize(vNormal);
    // Wrapped diffuse, squared: the side away from the light stays readable at night and the
    // shading has no crease where the light ends.
    float w = dot(n, uToLight) * 0.5 + 0.5;
    float ndl = w * w;
    color = base.rgb * (uAmbient + uLightColor * ndl);
#ifdef DETAIL
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(uToLight + v);
    float spec = pow(max(dot(n, h), 0.0), 48.0);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    color += uLightColor * spec * 0.45 + (vEmission.rgb * 0.6 + uAmbient * 0.5) * rim * 0.5;
#endif
#endif
    color += emission;
    float fog = clamp((distance(uEye, vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    writeOutputs(vec4(mix(color, uFogColor, fog), base.a), vec4(emission * (1.0 - fog), base.a));
}
