#include "largepages.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kLargePage = 2u << 20;

std::size_t wholePages(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void PreferLargePages(const void* start, std::size_t bytes) {
    // Only the whole large pages inside the stretch can be given as such
    // (heap memory need not start on one).
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) / kLargePage * kLargePage;
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) / kLargePage * kLargePage;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargeMemory) return nullptr;
    const std::size_t size = wholePages(bytes);
    // A large page more than needed, and what lies before and after the
    // aligned stretch given back.
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start) ::munmap(mapped, aligned - start);
    if (const std::uintptr_t after = start + size + kLargePage - (aligned + size); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), after);
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* start, std::size_t bytes) { ::munmap(start, wholePages(bytes)); }
