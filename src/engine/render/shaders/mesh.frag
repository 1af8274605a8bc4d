// Meshes with fog. The defines are the material's features, each set a program of its own (a
// software renderer runs both sides of every branch, texture reads included): TEXTURED (a
// picture times the colour), EMISSION_MAP (a glowing pattern adds light), UNLIT (no lighting),
// and the quality level's DETAIL (specular highlight and rim light, the light and the fog
// worked out for each pixel). Without DETAIL, mesh.vert works out the light and the fog for
// each vertex: the diffuse light is the same on a flat face and smooth on a round one, and the
// fog changes little across a triangle; the glow's floor stays per pixel, so the neon edges
// fade as they do with DETAIL.
#if defined(TEXTURED) || defined(EMISSION_MAP)
in vec2 vUv;
#endif
in float vGlow;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
#ifdef EMISSION_MAP
uniform sampler2D uEmissionMap;
#endif
#ifdef DETAIL
in vec3 vWorld;
#if !defined(UNLIT)
in vec3 vNormal;
#endif
in vec4 vColor;
in vec4 vEmission;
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
    // The way to the eye serves the fog and the highlights both: one square root, not two.
    vec3 toEye = uEye - vWorld;
    float eyeDistance = length(toEye);
#if !defined(UNLIT)
    vec3 n = normalize(vNormal);
    // Wrapped diffuse, squared: the side away from the light stays readable at night and the
    // shading has no crease where the light ends.
    float w = dot(n, uToLight) * 0.5 + 0.5;
    float ndl = w * w;
    color = base.rgb * (uAmbient + uLightColor * ndl);
    vec3 v = toEye / max(eyeDistance, 1e-6);
    vec3 h = normalize(uToLight + v);
    // The powers by multiplying: a software rasteriser works pow() out as an exponential of a
    // logarithm, which costs many times the six products of the 48th power (x^3, then squared
    // four times) and the two of the cube.
    float nh = max(dot(n, h), 0.0);
    float spec = nh * nh * nh;
    spec *= spec;
    spec *= spec;
    spec *= spec;
    spec *= spec;
    float facing = 1.0 - max(dot(n, v), 0.0);
    float rim = facing * facing * facing;
    color += uLightColor * spec * 0.45 + (vEmission.rgb * 0.6 + uAmbient * 0.5) * rim * 0.5;
#endif
    color += emission;
    float fog = clamp((eyeDistance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    writeOutputs(vec4(mix(color, uFogColor, fog), base.a), vec4(emission * (1.0 - fog), base.a));
}
#else
#if defined(TEXTURED)
in vec4 vColor;
in vec3 vLight;
#else
in vec4 vShaded;
#endif
in vec4 vEmission;
in vec4 vFog;
void main() {
#if defined(TEXTURED)
    vec4 base = vColor * texture(uTexture, vUv);
    vec4 shaded = vec4(base.rgb * vLight.rgb, base.a);
#else
    vec4 shaded = vShaded;
#endif
    // In the fog already: mix(c + e, fog, f) = c (1 - f) + e (1 - f) + fog f.
    vec3 emission = vEmission.rgb * max(vGlow, vEmission.a);
#ifdef EMISSION_MAP
    emission += texture(uEmissionMap, vUv).rgb * vFog.a;
#endif
    writeOutputs(vec4(shaded.rgb + emission + vFog.rgb, shaded.a), vec4(emission, shaded.a));
}
#endif
