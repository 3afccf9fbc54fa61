/*
 * Fills a DrawList with unit quads and checks how it groups them into batches and numbers their
 * vertices and indices.
 */
#include <gtest/gtest.h>

#include "engine/render/draw_list.h"

namespace tf {
namespace {

void Quad(DrawList& list, uint32_t texture, BlendMode blend) {
    SDL_Color c{255, 255, 255, 255};
    Vertex q[4] = {{{0, 0}, c, {0, 0}}, {{1, 0}, c, {1, 0}}, {{1, 1}, c, {1, 1}}, {{0, 1}, c, {0, 1}}};
    list.AddQuad(TextureId{texture}, blend, q);
}

TEST(DrawList, ConsecutiveItemsSharingTextureAndBlendFormOneBatch) {
    struct Item {
        uint32_t texture;
        BlendMode blend;
    };
    struct Case {
        std::vector<Item> items;
        size_t batches;
    };
    // Only neighbours are joined: textures 1, 2, 1 give three batches, as merging the outer two
    // would change the drawing order.
    const Case cases[] = {
        {{{1, BlendMode::Alpha}, {1, BlendMode::Alpha}, {1, BlendMode::Alpha}}, 1},
        {{{1, BlendMode::Alpha}, {2, BlendMode::Alpha}, {1, BlendMode::Alpha}}, 3},
        {{{0, BlendMode::Alpha}, {0, BlendMode::Additive}, {0, BlendMode::Additive}}, 2},
        {{}, 0},
    };
    for (const auto& c : cases) {
        DrawList list;
        for (const auto& it : c.items) Quad(list, it.texture, it.blend);
        EXPECT_EQ(list.Batches().size(), c.batches);
        EXPECT_EQ(list.TriangleCount(), c.items.size() * 2);
    }
}

// A quad adds 4 vertices and 6 indices, so two on texture 1 make 8 and 12, and the batch for
// texture 2 starts at exactly those positions. Its indices count from 0 again, so they lie in 0 to
// 3 and not 8 to 11.
TEST(DrawList, IndicesAreRelativeToTheirBatch) {
    DrawList list;
    Quad(list, 1, BlendMode::Alpha);
    Quad(list, 1, BlendMode::Alpha);
    Quad(list, 2, BlendMode::Alpha);
    ASSERT_EQ(list.Batches().size(), 2u);
    const DrawBatch& a = list.Batches()[0];
    const DrawBatch& b = list.Batches()[1];
    EXPECT_EQ(a.vertexCount, 8u);
    EXPECT_EQ(a.indexCount, 12u);
    EXPECT_EQ(b.firstVertex, 8u);
    EXPECT_EQ(b.firstIndex, 12u);
    // Every index stays inside its batch's vertex range.
    for (const auto& batch : list.Batches())
        for (uint32_t i = 0; i < batch.indexCount; ++i) {
            int idx = list.Indices()[batch.firstIndex + i];
            EXPECT_GE(idx, 0);
            EXPECT_LT(static_cast<uint32_t>(idx), batch.vertexCount);
        }
}

}  // namespace
}  // namespace tf
