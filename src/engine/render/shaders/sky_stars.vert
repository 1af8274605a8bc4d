// A star: direction and brightness, then twinkle phase, twinkle speed, warmth and size.
layout(location = 0) in vec4 aStar;
layout(location = 1) in vec4 aLook;
uniform mat4 uRotationProjection;
uniform vec2 uPixel;  // clip units per pixel
uniform float uTime;
out vec2 vCorner;
out vec3 vColor;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, (gl_VertexID & 2) == 2 ? 1.0 : -1.0);
    vec4 p = uRotationProjection * vec4(aStar.xyz, 1.0);
    float size = 0.8 + 1.1 * aLook.w;  // pixels across the core
    p.xy += corner * uPixel * size * 1.3 * p.w;
    gl_Position = p.xyww;
    float twinkle = 0.65 + 0.35 * sin(uTime * aLook.y + aLook.x);
    float horizon = smoothstep(0.0, 0.18, aStar.y);
    vColor = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.85, 0.7), aLook.z) * aStar.w * twinkle * horizon;
    vCorner = corner;
}
