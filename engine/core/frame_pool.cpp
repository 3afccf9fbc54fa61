#include "engine/core/frame_pool.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TF_FRAME_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TF_FRAME_POOL_ASAN 1
#endif
#endif
#ifdef TF_FRAME_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A held block is poisoned, so a frame used after its routine ended still trips the sanitizer.
#define TF_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TF_POISON(p, n) ((void)(p), (void)(n))
#define TF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tf::frame_pool {
namespace {

constexpr std::size_t kSmallStep = 16, kSmallMax = 512;
constexpr std::size_t kLargeStep = 64, kLargeMax = 2048;
constexpr std::size_t kSmallClasses = kSmallMax / kSmallStep;
constexpr std::size_t kClasses = kSmallClasses + (kLargeMax - kSmallMax) / kLargeStep;
// A class keeps at most this many bytes of free blocks (and at least 64 blocks); the rest of a
// burst goes back to the heap.
constexpr std::size_t kHeldBytesPerClass = 256 * 1024;

// Class index of a request, or kClasses for the heap.
std::size_t ClassOf(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes <= kSmallMax) return (bytes + kSmallStep - 1) / kSmallStep - 1;
    if (bytes <= kLargeMax) return kSmallClasses + (bytes - kSmallMax + kLargeStep - 1) / kLargeStep - 1;
    return kClasses;
}

std::size_t SizeOf(std::size_t cls) {
    if (cls < kSmallClasses) return (cls + 1) * kSmallStep;
    return kSmallMax + (cls - kSmallClasses + 1) * kLargeStep;
}

std::size_t MaxHeld(std::size_t cls) {
    const std::size_t n = kHeldBytesPerClass / SizeOf(cls);
    return n < 64 ? 64 : n;
}

struct Block {
    Block* next;
};

struct Pool {
    Block* heads[kClasses] = {};
    std::size_t held[kClasses] = {};
    void Release() noexcept {
        for (std::size_t c = 0; c < kClasses; ++c) {
            const std::size_t size = SizeOf(c);
            while (Block* b = heads[c]) {
                TF_UNPOISON(b, size);
                heads[c] = b->next;
                ::operator delete(b);
            }
            held[c] = 0;
        }
    }
    ~Pool();
};

// Set once this thread's pool is gone (thread exit): later frees go straight to the heap.
thread_local bool t_poolGone = false;
thread_local Pool t_pool;

Pool::~Pool() {
    Release();
    t_poolGone = true;
}

}  // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    if (cls == kClasses) return ::operator new(bytes);
    const std::size_t size = SizeOf(cls);
    if (!t_poolGone) {
        Pool& pool = t_pool;
        if (Block* b = pool.heads[cls]) {
            TF_UNPOISON(b, size);
            pool.heads[cls] = b->next;
            --pool.held[cls];
            return b;
        }
    }
    return ::operator new(size);
}

void Free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const std::size_t cls = ClassOf(bytes);
    if (cls == kClasses) {
        ::operator delete(p);
        return;
    }
    const std::size_t size = SizeOf(cls);
    if (t_poolGone || t_pool.held[cls] >= MaxHeld(cls)) {
        ::operator delete(p);
        return;
    }
    Pool& pool = t_pool;
    Block* b = static_cast<Block*>(p);
    b->next = pool.heads[cls];
    pool.heads[cls] = b;
    ++pool.held[cls];
    TF_POISON(b, size);
}

std::size_t ClassBytes(std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    return cls == kClasses ? 0 : SizeOf(cls);
}

std::size_t HeldBlocks(std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    if (cls == kClasses || t_poolGone) return 0;
    return t_pool.held[cls];
}

void Trim() noexcept {
    if (!t_poolGone) t_pool.Release();
}

}  // namespace tf::frame_pool
