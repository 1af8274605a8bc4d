/*
 * Draws a frame's meshes, sky, ribbons and sprites with OpenGL into whichever framebuffer and
 * viewport the caller has bound. upload() streams the list's instance, ribbon and sprite arrays
 * into buffers once; render() then reads those buffers, so it has to follow the upload of the same
 * list and can be repeated for another pass. Inside render() the order matters: opaque meshes fill
 * the depth buffer, the sky takes what they leave, and the blended draws come last. Programs come
 * from the shared ProgramCache as variants, and a draw whose program is null is skipped.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/SkyRenderer.h"
#include "platform/TrailRenderer.h"

namespace ch {

namespace {

// Whatever the texture coordinate, this one texel reads as opaque white. The caller owns the
// returned name, and unit binding is left at 0.
unsigned int whiteTexture() {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

void setVec3(int location, Vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

// Stream `bytes` into `buffer`, growing it when needed.
void streamInto(unsigned int buffer, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The storage is specified anew at exactly `bytes` each time, so the driver may hand out fresh
    // memory while earlier draws still read the old. Vertex arrays set up before stay valid,
    // because they refer to the buffer's name and not to its storage.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

}  // namespace

// Ribbons and sprites get their vertex layouts here once, since their data starts at offset 0 of
// their buffers. Mesh instances get only a buffer: their offset changes with the batch, so
// drawBatches() sets the layout.
SceneRenderer::SceneRenderer(GpuCache& cache, ProgramCache& programs)
    : cache_(cache), programs_(programs) {
    sky_ = std::make_unique<SkyRenderer>(programs_);
    glGenBuffers(1, &instanceBuffer_);

    glGenVertexArrays(1, &trailVao_);
    glGenBuffers(1, &trailBuffer_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
    const auto ts = static_cast<GLsizei>(sizeof(TrailVertex));
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound to GL_ARRAY_BUFFER at this moment, so trailBuffer_
    // must be bound first. Drawing later needs only the vertex array.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ts,
                          reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ts,
                          reinterpret_cast<const void*>(offsetof(TrailVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ts,
                          reinterpret_cast<const void*>(offsetof(TrailVertex, color)));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleBuffer_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    const auto ps = static_cast<GLsizei>(sizeof(DrawList::Sprite));
    glEnableVertexAttribArray(0);
    // Attribute 0 takes the four floats at the start of a Sprite and attribute 1 the four from `r`
    // on, so this layout depends on the order of the struct's fields.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, ps, nullptr);
    // A divisor of 1 moves on once per sprite, not per corner: the four corners of a quad all see
    // the same values.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ps,
                          reinterpret_cast<const void*>(offsetof(DrawList::Sprite, r)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    white_ = whiteTexture();
    ok_ = true;
}

// The context must still be current here. Names that are still 0 are ignored by the delete calls.
SceneRenderer::~SceneRenderer() {
    glDeleteVertexArrays(1, &trailVao_);
    glDeleteVertexArrays(1, &particleVao_);
    const GLuint buffers[] = {instanceBuffer_, trailBuffer_, particleBuffer_};
    glDeleteBuffers(3, buffers);
    glDeleteTextures(1, &white_);
}

// Setting the count to zero here and not in render() makes drawCalls() the sum of all passes drawn
// from this upload. An empty array is not streamed, so its buffer keeps the previous frame's
// bytes.
void SceneRenderer::upload(const DrawList& list) {
    drawCalls_ = 0;
    if (!ok_) {
        return;
    }
    if (!list.instances().empty()) {
        streamInto(instanceBuffer_, list.instances().data(),
                   list.instances().size() * sizeof(DrawList::Instance));
    }
    if (!list.trailVertices().empty()) {
        streamInto(trailBuffer_, list.trailVertices().data(),
                   list.trailVertices().size() * sizeof(TrailVertex));
    }
    if (!list.sprites().empty()) {
        streamInto(particleBuffer_, list.sprites().data(),
                   list.sprites().size() * sizeof(DrawList::Sprite));
    }
}

void SceneRenderer::render(const DrawList& list, const QualityPreset& quality, DrawOutput output,
                           float realSeconds, float pixelScale) {
    if (!ok_) {
        return;
    }
    // Only the plain picture is switched, so a frame without a shade keeps the Color programs and
    // a glow pass stays a glow pass.
    if (output == DrawOutput::Color && !shade_.none()) {
        output = DrawOutput::ShadedColor;
    }
    const DrawList::View& view = list.view();
    // The clear paints the sky below the dome's lowest ring, where it is the ground's colour
    // (SkyRenderer::kDomeBottom); the dome covers every other pixel the meshes leave. The glow
    // starts dark.
    const Color& ground = view.sky->ground;
    const bool glow = output == DrawOutput::Glow;
    // A clear runs no shader, so the shade is worked out here by hand: a ground red of 0.4 with
    // keep 0.5 and add.x 0.1 clears to 0.3.
    const float clearColor[4] = {glow ? 0.0f : ground.r * shade_.keep + shade_.add.x,
                                 glow ? 0.0f : ground.g * shade_.keep + shade_.add.y,
                                 glow ? 0.0f : ground.b * shade_.keep + shade_.add.z, 1.0f};
    // glClear obeys the depth mask; with writes off, the depths of an earlier pass would remain
    // and hide this one.
    glDepthMask(GL_TRUE);
    glClearBufferfv(GL_COLOR, 0, clearColor);
    glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counterclockwise seen from outside in right-handed terms; in this
    // left-handed world that is clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    // The glow is the same with the light worked out per vertex or per pixel (the emission and
    // its fog), so the glow pass takes the cheaper programs.
    const bool detailed = quality.detailedShading && !glow;
    drawBatches(list, list.opaque(), detailed, output);
    // Then the sky where they left the far plane free.
    GLint viewport[4] = {0, 0, 1, 1};
    // The size is asked of GL because the caller chose the viewport, and it can differ between
    // passes. Elements 2 and 3 are width and height.
    glGetIntegerv(GL_VIEWPORT, viewport);
    sky_->draw(*view.sky,
               {view.skyRotationProjection, view.viewProjection, view.eye, viewport[2], viewport[3],
                pixelScale, view.projectionScale.y},
               quality, output, realSeconds);
    drawCalls_ += sky_->drawCalls();
    glEnable(GL_CULL_FACE);

    // Ribbons, see-through meshes and sparks: blended, depth-tested, not depth-written.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // drawParticles() changes this blend function for its own draw and puts it back.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawTrails(list, output);
    if (!list.transparent().empty()) {
        // drawTrails() turns culling off when it has ribbons to draw, so it is switched on again
        // for the meshes.
        glEnable(GL_CULL_FACE);
        drawBatches(list, list.transparent(), detailed, output);
    }
    drawParticles(list, output);

    // Depth writes go back on and the other states off, so that what is drawn next starts without
    // this pass's tests and blending.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// The shade is held twice, here for the clear and this class's programs and in the sky renderer
// for its own. It stays in force until the next call, so set it before render().
void SceneRenderer::setShade(const ScreenShade& shade) {
    shade_ = shade;
    sky_->setShade(shade);
}

void SceneRenderer::setBloom(float strength, float spreadPixels) {
    sky_->setBloom(strength, spreadPixels);
}

GlProgram* SceneRenderer::meshProgram(unsigned features, bool detailed, DrawOutput output) {
    const auto o = static_cast<std::uint32_t>(output);
    // The key packs the features into the lowest three bits, detail into the fourth and the output
    // above them: features 3 with detail and output 2 give 3 + 8 + 32 = 43. A feature bit of 8 or
    // more would collide with the detail bit.
    const std::uint32_t variant = features | (detailed ? 8u : 0u) | o << 4;
    // The cache runs this lambda only for a key it does not hold yet. Anything that changes the
    // defines must therefore also change `variant`, or two different programs would share one
    // entry.
    return programs_.get(ProgramCache::Kind::Mesh, variant,
                         {"mesh.vert", "mesh.frag", kSceneOutputs}, [&] {
                             std::string defines = outputDefines(output);
                             if ((features & DrawList::kTextured) != 0) {
                                 defines += "#define TEXTURED 1\n";
                             }
                             if ((features & DrawList::kEmissionMapped) != 0) {
                                 defines += "#define EMISSION_MAP 1\n";
                             }
                             if ((features & DrawList::kUnlit) != 0) {
                                 defines += "#define UNLIT 1\n";
                             }
                             if (detailed) {
                                 defines += "#define DETAIL 1\n";
                             }
                             return defines;
                         });
}

GlProgram* SceneRenderer::trailProgram(DrawOutput output) {
    return programs_.get(ProgramCache::Kind::Trail, static_cast<std::uint32_t>(output),
                         {"trail.vert", "trail.frag", kSceneOutputs},
                         [output] { return std::string(outputDefines(output)); });
}

GlProgram* SceneRenderer::particleProgram(DrawOutput output) {
    return programs_.get(ProgramCache::Kind::Particle, static_cast<std::uint32_t>(output),
                         {"particle.vert", "particle.frag", kSceneOutputs}, [output] {
                             // ADDED is set for every output, so it needs no bit in the key.
                             return std::string(outputDefines(output)) + "#define ADDED 1\n";
                         });
}

// Casting the loop counter relies on the outputs being numbered from 0 without gaps. The returned
// pointers are dropped because the cache keeps the first failure for takeError().
void SceneRenderer::compileAll() {
    for (int o = 0; o < kDrawOutputs; ++o) {
        const auto output = static_cast<DrawOutput>(o);
        for (unsigned features = 0; features < DrawList::kFeatureSets; ++features) {
            meshProgram(features, false, output);
            meshProgram(features, true, output);
        }
        trailProgram(output);
        particleProgram(output);
    }
    sky_->compileAll();
}

// Makes one instanced draw per batch, in the order of the list, which is what keeps see-through
// meshes back to front. Blending and depth writes are the caller's to set, so both kinds of mesh
// share this code.
void SceneRenderer::drawBatches(const DrawList& list, const std::vector<DrawList::Batch>& batches,
                                bool detailed, DrawOutput output) {
    const DrawList::View& view = list.view();
    const auto stride = static_cast<GLsizei>(sizeof(DrawList::Instance));
    // Uniforms belong to a program, so they are set only when the program changes from the batch
    // before: a run A, A, B sets them twice. Starting from null makes each call set them afresh
    // for its view.
    GlProgram* current = nullptr;
    for (const DrawList::Batch& b : batches) {
        const GpuMesh& mesh = cache_.mesh(*b.mesh);
        const unsigned int texture = b.texture != nullptr ? cache_.texture(*b.texture) : 0;
        const unsigned int emissionMap =
            b.emissionMap != nullptr ? cache_.texture(*b.emissionMap) : 0;
        // A picture that cannot be shown leaves its material without that feature.
        unsigned features = b.features & DrawList::kUnlit;
        // The features follow the textures actually obtained, where 0 stands both for a material
        // without a picture and for one the cache could not give.
        if (texture != 0) {
            features |= DrawList::kTextured;
        }
        if (emissionMap != 0) {
            features |= DrawList::kEmissionMapped;
        }
        GlProgram* program = meshProgram(features, detailed, output);
        // The batch is left out and the rest go on. The failure is cached, so asking again next
        // frame costs a lookup and no compile.
        if (program == nullptr) {
            continue;
        }
        if (program != current) {
            current = program;
            program->use();
            glUniformMatrix4fv(program->uniform("uViewProj"), 1, GL_FALSE,
                               glm::value_ptr(view.viewProjection));
            setVec3(program->uniform("uToLight"), view.toLight);
            setVec3(program->uniform("uLightColor"), view.lightColor);
            setVec3(program->uniform("uAmbient"), view.ambient);
            setVec3(program->uniform("uEye"), view.eye);
            setVec3(program->uniform("uFogColor"), view.fogColor);
            glUniform2f(program->uniform("uFog"), view.fogStart, view.fogEnd);
            // These numbers are texture units and must match the units the pictures are bound to
            // below.
            glUniform1i(program->uniform("uTexture"), 0);
            glUniform1i(program->uniform("uEmissionMap"), 1);
            shade_.apply(*program);
        }
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // The draw call counts instances from 0, so the batch's start goes into the attribute
        // pointers as a byte offset. Were an Instance 100 bytes, a batch with first 10 would start
        // reading at byte 1000.
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(DrawList::Instance);
        auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
            // This state is stored in the mesh's own vertex array, which other batches of that
            // mesh reuse with another offset, so it is written again for every batch.
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offset));
            glVertexAttribDivisor(index, 1);
        };
        // Locations 4 to 9 carry the per-instance values and have to agree with the inputs of
        // mesh.vert.
        attrib(4, 3, offsetof(DrawList::Instance, position));
        attrib(5, 4, offsetof(DrawList::Instance, rotation));
        attrib(6, 3, offsetof(DrawList::Instance, scale));
        attrib(7, 4, offsetof(DrawList::Instance, color));
        attrib(8, 4, offsetof(DrawList::Instance, emission));
        attrib(9, 2, offsetof(DrawList::Instance, uvOffset));
        if (texture != 0) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        if (emissionMap != 0) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, emissionMap);
            // Unit 0 is made active again so that later binds which name no unit do not replace
            // the emission map's.
            glActiveTexture(GL_TEXTURE0);
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++drawCalls_;
    }
}

// All ribbons lie in one buffer, and each is a strip over its own range of it. View uniforms are
// set once, material uniforms per ribbon.
void SceneRenderer::drawTrails(const DrawList& list, DrawOutput output) {
    if (list.trails().empty()) {
        return;
    }
    const DrawList::View& view = list.view();
    GlProgram* program = trailProgram(output);
    if (program == nullptr) {
        return;
    }
    GlProgram& p = *program;
    p.use();
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    setVec3(p.uniform("uEye"), view.eye);
    setVec3(p.uniform("uFogColor"), view.fogColor);
    glUniform2f(p.uniform("uFog"), view.fogStart, view.fogEnd);
    glUniform1i(p.uniform("uTexture"), 0);
    shade_.apply(p);
    // A ribbon is a flat strip that can be seen from either side, so neither side may be culled.
    // Culling stays off on return.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(trailVao_);
    const float t = list.gameSeconds();
    for (const DrawList::Trail& d : list.trails()) {
        const Material& m = d.renderer->material;
        const unsigned int texture = cache_.texture(m.texture);
        glUniform4f(p.uniform("uTint"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p.uniform("uEmission"), m.emission.r * m.emissionFill,
                    m.emission.g * m.emissionFill, m.emission.b * m.emissionFill);
        // The offset is worked out from the list's time and not accumulated: a scroll of 0.5 at 3
        // seconds gives 1.5, however many frames were drawn.
        glUniform2f(p.uniform("uUvOffset"), m.uvScroll.x * t, m.uvScroll.y * t);
        glActiveTexture(GL_TEXTURE0);
        // Binding white where there is no picture spares the ribbons a second, untextured program
        // variant.
        glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : white_);
        glDrawArrays(GL_TRIANGLE_STRIP, d.first, d.count);
        ++drawCalls_;
    }
}

// Draws all sprites in a single call, four strip corners for each instance, so 200 sprites make
// 800 vertices but one draw call.
void SceneRenderer::drawParticles(const DrawList& list, DrawOutput output) {
    if (list.sprites().empty()) {
        return;
    }
    const DrawList::View& view = list.view();
    GlProgram* program = particleProgram(output);
    if (program == nullptr) {
        return;
    }
    GlProgram& p = *program;
    p.use();
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    setVec3(p.uniform("uRight"), view.right);
    setVec3(p.uniform("uUp"), view.up);
    shade_.apply(p);
    glBindVertexArray(particleVao_);
    glDisable(GL_CULL_FACE);
    // Plain addition gives the same sum in any order, so the sprites need no sorting by depth.
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.sprites().size()));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++drawCalls_;
}

}  // namespace ch
