// A user-interface draw's pixels, by its look (UiBatch::Look): flat (no define), EDGE (a
// signed-distance rounded box: corners, rings, softness), BORDER (a border over that edge),
// SPRITE (times the sprite), GLYPH (coverage from the font atlas). A software renderer runs
// both sides of every branch, so each look is a program of its own. uShade: a shade over the
// whole canvas drawn later (ScreenShade), laid on here instead.
in vec4 vColor;
#if defined(SPRITE) || defined(GLYPH)
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef EDGE
in vec2 vLocal;
in vec2 vHalf;
in vec3 vShape;  // radius, thickness, softness
uniform float uPixel;  // canvas units per pixel
#endif
#ifdef GLYPH
in float vInk;  // how far below the edge value the ink starts
#endif
#ifdef BORDER
in float vBorder;
in vec4 vBorderColor;
#endif
uniform vec4 uShade;
layout(location = 0) out vec4 oColor;
#ifdef EDGE
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}
#endif
void main() {
    vec4 color = vColor;
#ifdef GLYPH
    float v = texture(uTexture, vUv).r;
    float w = max(fwidth(v) * 0.6, 0.004);
    float edge = 0.5 - vInk;
    color.a *= smoothstep(edge - w, edge + w, v);
#endif
#ifdef EDGE
    float d = roundBox(vLocal, vHalf, vShape.x);
    if (vShape.y > 0.0) {
        d = abs(d + vShape.y * 0.5) - vShape.y * 0.5;
    }
    float s = max(vShape.z, uPixel);
    color.a *= 1.0 - smoothstep(-s * 0.5, s * 0.5, d);
#endif
#ifdef SPRITE
    color *= texture(uTexture, vUv);
#endif
#ifdef BORDER
    // The border lies over the fill: "over" with straight alpha.
    float bd = abs(d + vBorder * 0.5) - vBorder * 0.5;
    float ba = vBorderColor.a * (1.0 - smoothstep(-uPixel * 0.5, uPixel * 0.5, bd));
    float a = ba + color.a * (1.0 - ba);
    color.rgb = (vBorderColor.rgb * ba + color.rgb * color.a * (1.0 - ba)) / max(a, 1e-4);
    color.a = a;
#endif
#if defined(EDGE) || defined(SPRITE) || defined(GLYPH)
    if (color.a <= 0.002) {
        discard;
    }
#endif
    oColor = vec4(color.rgb * uShade.a + uShade.rgb, color.a);
}
