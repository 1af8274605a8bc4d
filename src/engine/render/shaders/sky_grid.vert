// The floor's lines: x along, z along, on a plane 40 units below the eye that follows the eye
// in whole cells, so the lines stay put in the world as the camera runs.
layout(location = 0) in vec2 aXz;
uniform mat4 uViewProjection;
uniform vec3 uOrigin;
uniform vec3 uEye;
uniform vec3 uGlowColor;
uniform float uStrength;
out vec3 vColor;
out vec3 vGlow;
void main() {
    vec3 world = uOrigin + vec3(aXz.x, 0.0, aXz.y);
    float d = distance(world.xz, uEye.xz);
    float fade = (1.0 - smoothstep(70.0, 260.0, d)) * smoothstep(0.0, 20.0, d + 10.0);
    vColor = uGlowColor * 0.45 * fade * uStrength;
    vGlow = vColor * 0.8;
    vec4 p = uViewProjection * vec4(world, 1.0);
    gl_Position = p.xyww;
}
