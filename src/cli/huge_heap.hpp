#pragma once

namespace structifc {

/// Lets the kernel back malloc's heap with huge pages, for a process about to make a large
/// file: an export allocates its model, elements and tables in millions of small blocks, and
/// faulting their pages in 4 KiB at a time cost about a tenth of the run. Changes malloc's
/// settings for the whole process, so it belongs to a program's start, not to a library.
/// Does nothing where the heap is not malloc's brk heap (a sanitizer's allocator).
void adviseHugeHeap();

}  // namespace structifc
