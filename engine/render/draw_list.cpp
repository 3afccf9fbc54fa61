/*
 * Collects triangles in shared vertex and index arrays and cuts them into batches by texture and
 * blend mode. Begin opens a batch or extends the last one, the item's vertices and indices follow,
 * and End updates the batch's vertex count, which the next Begin needs for its size check.
 */
#include "engine/render/draw_list.h"

#include <limits>

namespace tf {

void DrawList::Clear() {
    _vertices.clear();
    _indices.clear();
    _batches.clear();
}

int DrawList::Begin(TextureId texture, BlendMode blend, size_t vertexCount, size_t indexCount) {
    // SDL takes int indices; a batch is split well before they could overflow.
    constexpr uint32_t kMaxBatchVertices = 1u << 20;
    // The empty test comes first because back() needs a batch. An item above the limit by itself
    // still goes whole into one batch.
    bool fresh = _batches.empty() || _batches.back().texture != texture || _batches.back().blend != blend ||
                 _batches.back().vertexCount + vertexCount > kMaxBatchVertices;
    if (fresh) {
        DrawBatch b;
        b.texture = texture;
        b.blend = blend;
        b.firstVertex = static_cast<uint32_t>(_vertices.size());
        b.firstIndex = static_cast<uint32_t>(_indices.size());
        _batches.push_back(b);
    }
    _vertices.reserve(_vertices.size() + vertexCount);
    _indices.reserve(_indices.size() + indexCount);
    return static_cast<int>(_vertices.size() - _batches.back().firstVertex);
}

void DrawList::Add(TextureId texture, BlendMode blend, std::span<const Vertex> vertices, std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) return;
    int base = Begin(texture, blend, vertices.size(), indices.size());
    _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
    // With 4 vertices already in the batch, base is 4 and a quad's 0,1,2,0,2,3 becomes
    // 4,5,6,4,6,7.
    for (int i : indices) _indices.push_back(base + i);
    _batches.back().indexCount += static_cast<uint32_t>(indices.size());
    End();
}

void DrawList::AddQuad(TextureId texture, BlendMode blend, const Vertex (&corners)[4]) {
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    Add(texture, blend, corners, kQuad);
}

}  // namespace tf
