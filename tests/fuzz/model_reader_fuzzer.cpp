// Any bytes given to the model reader either read or fail with a structifc::Error. A small
// model that reads is exported as the command does: members that fail are recorded, and
// the file built must validate and write.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "core/messages.hpp"
#include "export/exporter.hpp"
#include "export/model_reader.hpp"
#include "ifc/validate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const structifc::ScopedMessageSink quiet([](const std::string&) {});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  structifc::Model model;
  try {
    model = structifc::readModel(text);
  } catch (const structifc::Error&) {
    return 0;
  }
  // Storeys repeat their floor's members: keep an input's export small.
  if (structifc::totalMemberSteps(model) > 200 || model.storeys.size() > 50) return 0;
  try {
    const structifc::ExportResult result = structifc::buildExport(model);
    const auto problems = structifc::ifc::validate(*result.file);
    if (!problems.empty()) {
      std::fprintf(stderr, "the export built an invalid file: %s\n", problems.front().c_str());
      std::abort();
    }
    (void)result.file->to_string();
  } catch (const structifc::Error&) {
    return 0;
  }
  return 0;
}
