#pragma once
// Hands the heap's free pages back to the system between the phases of a large job.

namespace structifc {

/// Returns the pages of freed heap blocks to the system, so that what a finished phase
/// freed is not counted again with what the next one takes. The heap is set up never to
/// shrink on its own (see adviseHugeHeap): without this, its high-water mark stays resident.
void releaseFreedMemory();

}  // namespace structifc
