#pragma once

#include <cstddef>

// Large blocks taken with operator new (the buffers of a big output pane) get memory of their
// own with transparent huge pages, and the last one freed can be kept warm for the next: on
// some virtual machines faulting in fresh 4 KiB pages costs far more than copying the data.

namespace korvex {

/// Allocations through operator new of at least this many bytes are large blocks.
inline constexpr std::size_t LargeBlockMinimum = std::size_t{1} << 20;

/// From now on keeps the largest freed large block as a spare, which the next large
/// allocation of at least half its size takes whole; grows the spare to at least size bytes
/// and faults in one more slice of it as long as it then holds at most about limit bytes of
/// memory. False when nothing is left to do.
bool PrepareLargeBlock(std::size_t size, std::size_t limit);

/// Gives the spare back to the system and stops keeping freed large blocks.
void ReleaseLargeBlock();

} // namespace korvex
