#include "engine/core/frame_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/core/routine.h"
#include "tests/support/test_world.h"

namespace tf {
namespace {

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0; }

TEST(FramePool, ABlockComesBackForItsOwnClassOnly) {
    struct Case {
        std::size_t bytes;
        std::size_t classBytes;  // 0: straight from the heap
        std::size_t sibling;     // another request of the same class
    };
    const Case cases[] = {{1, 16, 16},      {16, 16, 9},      {17, 32, 32},    {100, 112, 97},
                          {512, 512, 497},  {513, 576, 576},  {2048, 2048, 1985}, {2049, 0, 0},
                          {100000, 0, 0}};
    for (const Case& c : cases) {
        frame_pool::Trim();
        EXPECT_EQ(frame_pool::ClassBytes(c.bytes), c.classBytes) << c.bytes;
        void* a = frame_pool::Allocate(c.bytes);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(Aligned(a)) << c.bytes;
        std::fill_n(static_cast<unsigned char*>(a), c.bytes, 0xAB);
        frame_pool::Free(a, c.bytes);
        if (c.classBytes == 0) {
            EXPECT_EQ(frame_pool::HeldBlocks(c.bytes), 0u) << c.bytes;
            continue;
        }
        EXPECT_EQ(frame_pool::HeldBlocks(c.bytes), 1u) << c.bytes;
        // A request of the next class up must not take it.
        void* other = frame_pool::Allocate(c.classBytes + 1);
        EXPECT_NE(other, a) << c.bytes;
        frame_pool::Free(other, c.classBytes + 1);
        void* b = frame_pool::Allocate(c.sibling);
        EXPECT_EQ(b, a) << c.bytes;
        EXPECT_EQ(frame_pool::HeldBlocks(c.bytes), 0u) << c.bytes;
        frame_pool::Free(b, c.sibling);
    }
    frame_pool::Trim();
    EXPECT_EQ(frame_pool::HeldBlocks(16), 0u);
}

TEST(FramePool, EveryHeldBlockIsHandedOutOnceAndKeepsWhatItsHolderWrites) {
    frame_pool::Trim();
    constexpr std::size_t kBytes = 48, kCount = 200;
    std::vector<void*> first;
    for (std::size_t i = 0; i < kCount; ++i) first.push_back(frame_pool::Allocate(kBytes));
    for (void* p : first) frame_pool::Free(p, kBytes);
    EXPECT_EQ(frame_pool::HeldBlocks(kBytes), kCount);

    std::vector<std::uint64_t*> again;
    for (std::size_t i = 0; i < kCount; ++i) {
        auto* p = static_cast<std::uint64_t*>(frame_pool::Allocate(kBytes));
        std::fill_n(p, kBytes / sizeof(std::uint64_t), i);
        again.push_back(p);
    }
    EXPECT_EQ(frame_pool::HeldBlocks(kBytes), 0u);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(first.begin(), first.end()));
    for (std::size_t i = 0; i < kCount; ++i)
        for (std::size_t w = 0; w < kBytes / sizeof(std::uint64_t); ++w) ASSERT_EQ(again[i][w], i) << i;
    for (std::uint64_t* p : again) frame_pool::Free(p, kBytes);
    frame_pool::Trim();
}

// A routine that fills a block of its frame with its id and checks it every frame: a frame handed
// to a second routine while the first still runs shows up as a foreign id.
std::vector<int> g_ended;
std::vector<int> g_corrupt;

Routine Keeper(int id, int frames) {
    std::array<int, 24> mine;
    mine.fill(id);
    alignas(std::max_align_t) unsigned char probe[8] = {};
    if (!Aligned(probe)) g_corrupt.push_back(-id);
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
        if (std::any_of(mine.begin(), mine.end(), [id](int v) { return v != id; })) g_corrupt.push_back(id);
    }
    g_ended.push_back(id);
}

// Starts a keeper, stops a sibling and ends, all inside one step of a pass over the frame waits.
RoutineHandle g_victim;
Routine Churner(int id, int next) {
    co_await NextFrame{};
    RoutineHost::Current().Start(Keeper(next, 2));
    g_victim.Stop();
    g_ended.push_back(id);
}

TEST(FramePool, RoutinesRecycleFramesWithoutTouchingTheOnesStillRunning) {
    struct Case {
        const char* what;
        int longLived;   // keepers that outlive everything else
        int perFrame;    // short keepers started (and ending) each frame
        bool churn;      // a routine that starts one, stops one and ends in the middle of a pass
    };
    const Case cases[] = {
        {"short ones end beside long ones", 8, 3, false},
        {"a routine starts, stops and ends while the host drains", 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestWorld w;
        g_ended.clear();
        g_corrupt.clear();
        RoutineHost& host = w.rt.Routines();
        for (int i = 0; i < c.longLived; ++i) host.Start(Keeper(100 + i, 30));
        int nextId = 1000;
        int churned = 0;
        for (int frame = 0; frame < 20; ++frame) {
            for (int k = 0; k < c.perFrame; ++k) host.Start(Keeper(nextId++, 1 + k));
            if (c.churn) {
                g_victim = host.Start(Keeper(nextId++, 5));
                host.Start(Keeper(nextId++, 1));
                const int churner = nextId++;
                host.Start(Churner(churner, churner + 5000));
                ++churned;
            }
            w.Frame();
        }
        g_victim = {};
        w.Frames(15);
        EXPECT_TRUE(g_corrupt.empty()) << g_corrupt.size() << " foreign frames, first " << g_corrupt.front();
        for (int i = 0; i < c.longLived; ++i)
            EXPECT_EQ(std::count(g_ended.begin(), g_ended.end(), 100 + i), 1) << "long keeper " << i;
        const std::set<int> ended(g_ended.begin(), g_ended.end());
        EXPECT_EQ(ended.size(), g_ended.size()) << "a routine ended twice";
        // Every short keeper ended; every churner's victim was stopped before its fifth frame.
        const size_t expected = static_cast<size_t>(c.longLived + 20 * c.perFrame + churned * 3);
        EXPECT_EQ(g_ended.size(), expected);
        EXPECT_EQ(host.WaitingCount(), 0u);
    }
}

}  // namespace
}  // namespace tf
