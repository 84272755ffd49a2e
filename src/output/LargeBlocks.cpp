#include "output/LargeBlocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace korvex {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// Faulting in one huge page takes well under a millisecond, a few when the host has to
// provide the memory first.
constexpr std::size_t Slice = HugePage;
// Large blocks are few (a pane's text, its styles, a line index); beyond this many the
// ordinary heap serves.
constexpr std::size_t MaxBlocks = 16;

struct Block {
    char* base = nullptr;
    std::size_t capacity = 0;
    std::size_t faulted = 0; // bytes from the start known to be in memory
};

std::mutex g_mutex;
// Read without the lock by every operator delete, so that other pointers pass quickly.
std::array<std::atomic<void*>, MaxBlocks> g_live{};
std::array<std::size_t, MaxBlocks> g_capacity{};
Block g_spare;
bool g_keepSpare = false;

std::size_t RoundUp(std::size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }

char* MapFresh(std::size_t capacity)
{
    void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Without huge pages (switched off on the system) the block works all the same.
    madvise(p, capacity, MADV_HUGEPAGE);
    return static_cast<char*>(p);
}

void DropSpare()
{
    if (g_spare.base)
        munmap(g_spare.base, g_spare.capacity);
    g_spare = {};
}

// Moving the pages keeps what is already in memory and copies nothing.
bool ResizeSpare(std::size_t capacity)
{
    if (g_spare.capacity == capacity)
        return true;
    void* p = mremap(g_spare.base, g_spare.capacity, capacity, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        return false;
    g_spare = {static_cast<char*>(p), capacity, std::min(g_spare.faulted, capacity)};
    return true;
}

// A spare more than twice as large is left alone: it was prepared for a larger block. A larger
// one is taken whole, so that once freed it still holds a somewhat grown block.
Block TakeBlock(std::size_t capacity)
{
    if (g_spare.base && g_spare.capacity <= 2 * capacity &&
        (g_spare.capacity >= capacity || ResizeSpare(capacity)))
        return std::exchange(g_spare, {});
    return {MapFresh(capacity), capacity, 0};
}

void* AllocateLarge(std::size_t size)
{
    const std::size_t capacity = RoundUp(size);
    const std::lock_guard lock(g_mutex);
    const auto slot = std::find(g_live.begin(), g_live.end(), nullptr);
    if (slot == g_live.end())
        return nullptr;
    const Block block = TakeBlock(capacity);
    if (block.base) {
        g_capacity[static_cast<std::size_t>(slot - g_live.begin())] = block.capacity;
        slot->store(block.base, std::memory_order_release);
    }
    return block.base;
}

// False when p is no large block.
bool FreeLarge(void* p)
{
    for (std::size_t i = 0; i < MaxBlocks; ++i) {
        if (g_live[i].load(std::memory_order_acquire) != p)
            continue;
        const std::lock_guard lock(g_mutex);
        g_live[i].store(nullptr, std::memory_order_relaxed);
        const Block freed{static_cast<char*>(p), g_capacity[i], g_capacity[i]};
        if (g_keepSpare && freed.capacity > g_spare.capacity) {
            DropSpare();
            g_spare = freed;
        } else {
            munmap(freed.base, freed.capacity);
        }
        return true;
    }
    return false;
}

} // namespace

bool PrepareLargeBlock(std::size_t size, std::size_t limit)
{
    const std::size_t capacity = RoundUp(size);
    const std::lock_guard lock(g_mutex);
    g_keepSpare = true;
    if (!g_spare.base)
        g_spare = {MapFresh(capacity), capacity, 0};
    if (!g_spare.base) {
        g_spare = {};
        return false;
    }
    if (g_spare.capacity < capacity && !ResizeSpare(capacity))
        return false;
    // Whole huge pages, as faulting in part of one brings in all of it.
    const std::size_t end = std::min(g_spare.capacity, limit / HugePage * HugePage);
    if (g_spare.faulted >= end)
        return false;
    const std::size_t length = std::min(Slice, end - g_spare.faulted);
    // Where the kernel cannot populate, the pages are faulted in later when first used.
    madvise(g_spare.base + g_spare.faulted, length, MADV_POPULATE_WRITE);
    g_spare.faulted += length;
    return g_spare.faulted < end;
}

void ReleaseLargeBlock()
{
    const std::lock_guard lock(g_mutex);
    g_keepSpare = false;
    DropSpare();
}

} // namespace korvex

void* operator new(std::size_t size)
{
    if (size >= korvex::LargeBlockMinimum) {
        if (void* block = korvex::AllocateLarge(size))
            return block;
    }
    for (;;) {
        if (void* p = std::malloc(size == 0 ? 1 : size))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* p) noexcept
{
    if (p && !korvex::FreeLarge(p))
        std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
