// Large pages for big memory that is about to be filled: a fault per
// 2 MiB rather than per 4 KiB, which makes filling fresh memory several
// times faster.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

// Asks for the memory of [start, start + bytes) to be given in large pages
// where the system offers them (transparent huge pages, "madvise" or
// "always") and the stretch holds whole ones; a hint only, for memory not
// yet written.
void PreferLargePages(const void* start, std::size_t bytes);

// Memory of at least `bytes` in whole large pages, aligned to one, and
// asked for in large pages; nullptr below kLargeMemory (then the caller
// uses the heap). Throws std::bad_alloc when there is no room.
inline constexpr std::size_t kLargeMemory = 1u << 20;  // below this, large pages would mostly round memory up
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* start, std::size_t bytes);

// An allocator that gives big blocks in large pages (small ones from the
// heap). With `leaveUnset`, elements made without a value are left unset,
// for arrays whose every element is written before it is read.
template <typename T, bool leaveUnset = false>
struct LargePageAllocator {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = LargePageAllocator<U, leaveUnset>;
    };
    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U, leaveUnset>&) {}
    T* allocate(std::size_t n) {
        if (void* large = AllocateLarge(n * sizeof(T))) return static_cast<T*>(large);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) >= kLargeMemory) FreeLarge(p, n * sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (leaveUnset && sizeof...(Args) == 0) ::new (static_cast<void*>(at)) U;
        else ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const LargePageAllocator<U, leaveUnset>&) const { return true; }
};
