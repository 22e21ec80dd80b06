// Any text given to the STEP reader either reads or fails with a structifc::Error; what
// reads must write, read back to the same bytes and validate without crashing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "ifc/file.hpp"
#include "ifc/validate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using structifc::ifc::File;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    const File file = File::read(text);
    written = file.to_string();
    (void)structifc::ifc::validate(file);
  } catch (const structifc::Error&) {
    return 0;
  }
  // A file the writer produced must read back to itself.
  if (File::read(written).to_string() != written) std::abort();
  return 0;
}
