// The heap of a process that reads whole map sheets, backed by huge pages.
#pragma once

#include <cstddef>

namespace host::inline runtime {

// Reserves up to `bytes` of the process's heap (address space only: pages
// still come when first touched) and asks the system to back it with huge
// pages, and lets blocks of up to 32 MB come from it rather than from
// mappings of their own. A sheet of many small paths makes the host touch a
// few hundred megabytes in small blocks; with 4 KB pages a third of a run
// went into page faults, with 2 MB pages almost none.
//
// For the program that owns the process, once, before it reads a document
// (the command-line runner). A hint: where the system has no huge pages,
// refuses them, commits address space strictly (so that a reservation would
// cost real memory), or a sanitizer supplies the allocator, nothing changes.
// Returns the bytes reserved and advised (0 for none).
//
// PLUGHOST_HUGE_PAGES=0 (or off, no, false) in the environment turns huge
// pages off: the heap stays as the C library makes it and no range is
// advised, for a machine where huge pages cost more memory than they save
// time.
size_t preferHugePageHeap(size_t bytes);

// Whether the environment turns huge pages off (above).
bool hugePagesTurnedOff();

// Asks for huge pages behind the whole huge pages inside [data, data +
// bytes) when the range holds at least four; a hint, so failure is
// harmless. Returns the bytes advised (0 for none).
size_t adviseHugePages(void* data, size_t bytes);

}  // namespace host::runtime
