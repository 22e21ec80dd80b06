#include "core/release_memory.hpp"

#include <cstdlib>  // first: it defines __GLIBC__
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/large_pages.hpp"

namespace structifc {

void releaseFreedMemory() {
  releaseSpareBlocks();
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace structifc
