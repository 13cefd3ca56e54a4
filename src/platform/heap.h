#pragma once

// How the C library's heap serves the program's large blocks.

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tessavel {

// The book's columns and the section list's layout grow block by block. A block of 128 KiB or
// more is kept mapped on its own, grown in place and given back whole when freed. Left to
// itself, glibc raises that bound at the first large block freed (the book's reservations)
// and serves the growing blocks from the heap, where every block outgrown stays in the
// program's memory: some 8 MB on a book of a million sections.
inline void mapLargeBlocksApart()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace tessavel
