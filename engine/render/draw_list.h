#pragma once
// Everything is drawn as indexed triangles. Items are appended in draw order; consecutive items
// that share a texture and a blend mode fall into one batch, which a back-end submits with one call.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/render_types.h"

namespace tf {

struct DrawBatch {
    TextureId texture;
    BlendMode blend = BlendMode::Alpha;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;  // indices are relative to firstVertex
};

class DrawList {
public:
    void Clear();

    // Starts an item of `vertexCount` vertices and `indexCount` indices; returns the index of its
    // first vertex within the current batch, to which the item's indices are relative.
    int Begin(TextureId texture, BlendMode blend, size_t vertexCount, size_t indexCount);
    void PushVertex(const Vertex& v) { _vertices.push_back(v); }
    void PushVertex(float x, float y, SDL_Color c, float u = 0, float v = 0) {
        _vertices.push_back(Vertex{{x, y}, c, {u, v}});
    }
    void PushIndex(int i) {
        _indices.push_back(i);
        ++_batches.back().indexCount;
    }
    // Call after the item's vertices are pushed (closes the vertex count of the batch).
    void End() { _batches.back().vertexCount = static_cast<uint32_t>(_vertices.size()) - _batches.back().firstVertex; }

    // One-shot form: indices relative to the given vertices.
    void Add(TextureId texture, BlendMode blend, std::span<const Vertex> vertices, std::span<const int> indices);
    // An axis-aligned or rotated quad, corners in order (0,1,2,3) around it.
    void AddQuad(TextureId texture, BlendMode blend, const Vertex (&corners)[4]);

    const std::vector<Vertex>& Vertices() const { return _vertices; }
    const std::vector<int>& Indices() const { return _indices; }
    const std::vector<DrawBatch>& Batches() const { return _batches; }
    size_t TriangleCount() const { return _indices.size() / 3; }

private:
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<DrawBatch> _batches;
};

}  // namespace tf
