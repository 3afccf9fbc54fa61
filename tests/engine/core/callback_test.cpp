#include "engine/core/callback.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/frame_pool.h"

namespace tf {
namespace {

// A functor of a chosen size that counts its calls and holds a token whose owners show how many
// live copies there are.
template <std::size_t Pad>
struct Counter {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::array<unsigned char, Pad> pad{};
    int own = 0;  // differs between copies once called: a copy must not share it
    void operator()() {
        ++own;
        ++*calls;
    }
};

template <std::size_t Pad>
void CopiesMovesAndDestroys(bool expectInline) {
    using F = Counter<Pad>;
    SCOPED_TRACE(sizeof(F));
    EXPECT_EQ(Callback::kInline<F>, expectInline);
    F f;
    const std::shared_ptr<int> calls = f.calls;
    frame_pool::Trim();
    {
        Callback a(f);
        EXPECT_EQ(calls.use_count(), 3);  // f, a and this test
        a();
        Callback b = a;  // a copy has its own functor
        EXPECT_EQ(calls.use_count(), 4);
        b();
        b();
        EXPECT_EQ(*calls, 3);
        Callback c = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_TRUE(c);
        EXPECT_EQ(calls.use_count(), 4);
        c = b;  // the old functor goes, a copy of b's comes
        EXPECT_EQ(calls.use_count(), 4);
        b = nullptr;
        EXPECT_EQ(calls.use_count(), 3);
        EXPECT_TRUE(b == nullptr);
        c();
        EXPECT_EQ(*calls, 4);
        Callback& same = c;
        c = std::move(same);  // moving onto itself keeps it
        EXPECT_TRUE(c);
    }
    EXPECT_EQ(calls.use_count(), 2);
    // A larger functor's block went back to the pool, and the next one of that size reuses it.
    if (!expectInline) {
        EXPECT_EQ(frame_pool::HeldBlocks(sizeof(F)), 3u);  // c's first, b's, c's last
        Callback again(f);
        EXPECT_EQ(frame_pool::HeldBlocks(sizeof(F)), 2u);
    }
}

TEST(Callback, CopiesMovesAndDestroysItsFunctorInPlaceOrPooled) {
    CopiesMovesAndDestroys<8>(true);
    CopiesMovesAndDestroys<Callback::kInlineBytes>(false);
    CopiesMovesAndDestroys<200>(false);
}

TEST(Callback, EmptyFunctionsAndPointersGiveAnEmptyCallback) {
    void (*none)() = nullptr;
    const std::function<void()> empty;
    struct Case {
        const char* what;
        Callback cb;
        bool callable;
    };
    int calls = 0;
    const Case cases[] = {
        {"default", Callback(), false},
        {"nullptr", Callback(nullptr), false},
        {"null function pointer", Callback(none), false},
        {"empty std::function", Callback(empty), false},
        {"std::function", Callback(std::function<void()>([&] { ++calls; })), true},
        {"lambda", Callback([&] { ++calls; }), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(c.cb), c.callable) << c.what;
        if (c.callable) {
            c.cb();
        } else {
            EXPECT_THROW(c.cb(), std::bad_function_call) << c.what;
        }
    }
    EXPECT_EQ(calls, 2);
}

TEST(Callback, ACallbackHoldingCallbacksKeepsEachOnce) {
    auto token = std::make_shared<std::string>("done");
    std::string log;
    Callback inner = [token, &log] { log += *token; };
    Callback outer = [inner, more = inner, &log] {
        inner();
        log += "+";
        more();
    };
    EXPECT_EQ(token.use_count(), 4);
    Callback copy = outer;
    outer = {};
    copy();
    EXPECT_EQ(log, "done+done");
    copy = {};
    inner = {};
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace tf
