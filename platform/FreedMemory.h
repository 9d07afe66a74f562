#pragma once

namespace qelm {

/// Gives the memory that the C library's allocator keeps free back to the system, in every
/// thread's arena: the listing threads' arenas keep what their listings freed, holes between
/// the names the tables hold, which a scan otherwise goes on counting as its own.
void ReturnFreedMemory();

}  // namespace qelm
