// The bloom laid over the picture in squares of the window (instances, across then down), each
// square as many pixels across as kTilePixels; a square whose blurred glow is dark everywhere is
// folded to nothing, so the pass shades only the pixels near what glows. The test reads a five
// by five grid of bilinear samples two texels apart over the square: every texel under it is
// within a texel of a sample, so a glow of any size is seen.
uniform sampler2D uBloom;
uniform vec2 uTiles;       // squares across and down (the last ones may be cut by the edge)
uniform vec2 uTileUv;      // one square's size in the bloom's uv
uniform float uStrength;
uniform float uThreshold;  // light below which a square is left out (0..1)
out vec2 vUv;
void main() {
    int across = int(uTiles.x);
    vec2 tile = vec2(float(gl_InstanceID % across), float(gl_InstanceID / across));
    vec2 lo = tile * uTileUv;
    vec2 hi = min(lo + uTileUv, vec2(1.0));
    float brightest = 0.0;
    for (int y = 0; y <= 4; ++y) {
        for (int x = 0; x <= 4; ++x) {
            vec3 b = textureLod(uBloom, mix(lo, hi, vec2(float(x), float(y)) * 0.25), 0.0).rgb;
            brightest = max(brightest, max(b.r, max(b.g, b.b)));
        }
    }
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = mix(lo, hi, corner);
    gl_Position = brightest * uStrength < uThreshold ? vec4(2.0, 2.0, 2.0, 1.0)
                                                     : vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
