#pragma once
// Recycled memory for the small blocks that routines make and drop all the time: coroutine frames
// and the host's bookkeeping of each routine. A freed block goes on a free list of its size class
// (16-byte steps up to 512 bytes, 64-byte steps up to 2 KiB) and the next block of that class
// comes from there, so once a level has warmed up, starting and ending routines allocates nothing.
// Larger blocks go to the heap. Each thread keeps lists of its own.
#include <cstddef>
#include <new>

namespace tf::frame_pool {

// Aligned for any type up to std::max_align_t (and for coroutine frames).
void* Allocate(std::size_t bytes);
// bytes must be what was asked of Allocate for p.
void Free(void* p, std::size_t bytes) noexcept;

// The block size a request of bytes is served with; 0 when it goes to the heap.
std::size_t ClassBytes(std::size_t bytes);
// Free blocks this thread holds for requests of that size, and every held block back to the heap.
std::size_t HeldBlocks(std::size_t bytes);
void Trim() noexcept;

}  // namespace tf::frame_pool

namespace tf {

// A standard allocator on the frame pool, for the containers and shared states of routines.
template <class T>
struct FramePoolAllocator {
    using value_type = T;
    FramePoolAllocator() = default;
    template <class U>
    FramePoolAllocator(const FramePoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T*>(frame_pool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { frame_pool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const FramePoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tf
