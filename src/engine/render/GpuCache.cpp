/*
 * Uploads meshes and textures on first request and hands back the same GPU copy while the asset
 * lives. A lookup finds an entry by address, then checks its weak reference; a stale entry is
 * deleted and replaced on the spot. Entries whose asset has gone otherwise stay until sweep() or
 * the destructor frees them.
 */
#include "engine/render/GpuCache.h"

#include "engine/render/GlApi.h"
#include "engine/render/MipLevel.h"

#include <algorithm>
#include <cstddef>
#include <glm/geometric.hpp>

namespace ch {

GpuCache::~GpuCache() {
    for (auto& [key, entry] : meshes_) {
        release(entry.gpu);
    }
    for (auto& [key, entry] : textures_) {
        glDeleteTextures(1, &entry.name);
    }
}

void GpuCache::release(GpuMesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
    // Zeroed names make another release of the same mesh do nothing.
    mesh = GpuMesh{};
}

// `data` must not be null, as it is read without a check. The reference returned survives later
// insertions, since an unordered_map doesn't move its elements, but ends when the entry is erased.
const GpuMesh& GpuCache::mesh(const std::shared_ptr<const MeshData>& data) {
    auto it = meshes_.find(data.get());
    if (it != meshes_.end()) {
        // An expired reference locks to null, which never equals a live asset, so a reused address
        // falls through to a new upload.
        if (it->second.source.lock() == data) {
            return it->second.gpu;
        }
        release(it->second.gpu);
        meshes_.erase(it);
    }
    MeshEntry entry;
    entry.source = data;
    GpuMesh& m = entry.gpu;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertexBuffer);
    glGenBuffers(1, &m.indexBuffer);
    // The vertex array records the index buffer's binding and, at each attribute call, the vertex
    // buffer bound at that moment, so both buffers are bound while it is current.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data->vertices.size() * sizeof(MeshVertex)),
                 data->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data->indices.size() * sizeof(std::uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, glow)));
    // Unbound so that a later index buffer binding can't change this mesh's record.
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(data->indices.size());
    // The farthest vertex from the origin sets the radius: (3, 4, 0) and (1, 0, 0) give 5. A mesh
    // without vertices keeps 0.
    for (const MeshVertex& v : data->vertices) {
        m.radius = std::max(m.radius, length(v.position));
    }
    return meshes_.emplace(data.get(), std::move(entry)).first->second.gpu;
}

unsigned int GpuCache::texture(const std::shared_ptr<const TextureData>& data) {
    // A 2 x 2 picture needs at least 16 bytes; missing or short data yields 0 and leaves the cache
    // untouched.
    if (!data || data->width <= 0 || data->height <= 0 ||
        data->rgba.size() < static_cast<std::size_t>(data->width * data->height * 4)) {
        return 0;
    }
    auto it = textures_.find(data.get());
    if (it != textures_.end()) {
        if (it->second.source.lock() == data) {
            return it->second.name;
        }
        glDeleteTextures(1, &it->second.name);
        textures_.erase(it);
    }
    TextureEntry entry;
    entry.source = data;
    glGenTextures(1, &entry.name);
    glBindTexture(GL_TEXTURE_2D, entry.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows come from the top; texture coordinate v = 0 is the top row as well.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data->width, data->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data->rgba.data());
    // The smaller levels from the CPU, not glGenerateMipmap (see MipLevel).
    if (data->width > 1 || data->height > 1) {
        // The minifying filter below reads mipmaps, so the chain has to run down to 1 x 1 or the
        // texture counts as incomplete. A 5 x 3 picture gets 2 x 1 as level 1 and 1 x 1 as level
        // 2; a 1 x 1 picture is complete with level 0 alone.
        MipLevel level = MipLevel::halve(data->rgba.data(), data->width, data->height);
        for (GLint n = 1;; ++n) {
            glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, level.rgba.data());
            if (level.last()) {
                break;
            }
            level = level.halved();
        }
    }
    const GLint wrap = data->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return textures_.emplace(data.get(), std::move(entry)).first->second.name;
}

// Goes by the weak references alone, so an asset still held elsewhere keeps its copy however long
// it goes undrawn. Erasing returns the next entry, which keeps the walk valid.
void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ch
