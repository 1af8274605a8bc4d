// User-interface triangles in canvas units (origin at the centre, +y up). The defines are the
// draw's look (UiBatch::Look): only what its fragment program reads is passed on.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec3 aShape;
layout(location = 5) in vec4 aColor;
layout(location = 6) in float aBorder;
layout(location = 7) in vec4 aBorderColor;
uniform vec2 uCanvasHalf;
out vec4 vColor;
#if defined(SPRITE) || defined(GLYPH)
out vec2 vUv;
#endif
#ifdef EDGE
out vec2 vLocal;
out vec2 vHalf;
out vec3 vShape;
#endif
#ifdef GLYPH
out float vInk;
#endif
#ifdef BORDER
out float vBorder;
out vec4 vBorderColor;
#endif
void main() {
    vColor = aColor;
#if defined(SPRITE) || defined(GLYPH)
    vUv = aUv;
#endif
#ifdef EDGE
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
#endif
#ifdef GLYPH
    vInk = aShape.y;
#endif
#ifdef BORDER
    vBorder = aBorder;
    vBorderColor = aBorderColor;
#endif
    gl_Position = vec4(aPosition / uCanvasHalf, 0.0, 1.0);
}
