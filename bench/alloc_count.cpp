/*
 * Replaces the program's global new and delete with malloc and free, tallying allocations while a
 * process-wide flag is on. A caller takes the difference between two readings of the total.
 */
#include "bench/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Out of line, so the compiler does not pair the malloc/free inside with the builtin operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
[[gnu::noinline]] void* operator new(std::size_t n) {
    // Relaxed order is enough for a tally that guards no other data.
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory, so zero bytes
    // become one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tf::bench {

void CountAllocations(bool on) { g_counting.store(on, std::memory_order_relaxed); }
long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
void ResetAllocations() { g_allocations.store(0, std::memory_order_relaxed); }

}  // namespace tf::bench
