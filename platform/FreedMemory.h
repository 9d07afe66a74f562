#pragma once

namespace qelm {

/// Gives the memory that the C library's allocator keeps free back to the system, in every
/// thread's arena: the listing threads' arenas keep what their listings freed, holes between
/// the names the tables hold, which a scan otherwise goes on counting as its own.
void ReturnFreedMemory();

/// Has the allocator keep what is freed until ReturnFreedMemory, instead of giving it back on
/// the way in free: the last scan's tables, freed on the pool while the next scan appends, would
/// otherwise hold the window thread's allocations for as long as a large trim takes. Blocks of
/// 128 KiB and more still go back to the system as soon as they are freed.
void KeepFreedMemoryUntilReturned();

}  // namespace qelm
