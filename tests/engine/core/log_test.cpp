/*
 * Checks that nested log captures record the same lines and that Contains matches whole lines
 * only.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace tf {

TEST(Log, CapturesNestAndSeeExactLines) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Error("Pool registration error: prefab is Null!");
        Log::Info("hello");
        EXPECT_TRUE(inner.Contains("Pool registration error: prefab is Null!"));
        EXPECT_FALSE(inner.Contains("Pool registration error"));
        EXPECT_TRUE(inner.ContainsSubstring("registration error"));
        EXPECT_EQ(inner.Count(LogLevel::Error), 1u);
    }
    Log::Warning("after");
    // The two lines logged while inner was alive also reached outer, so "after" is its third, at
    // index 2.
    EXPECT_EQ(outer.Lines().size(), 3u);
    EXPECT_EQ(outer.Lines()[2].level, LogLevel::Warning);
}

}  // namespace tf
