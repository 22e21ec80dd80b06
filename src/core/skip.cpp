#include "core/skip.hpp"

namespace structifc {

std::string_view describe(SkipReason reason) {
  switch (reason) {
    case SkipReason::UndefinedSection: return "undefined section type";
    case SkipReason::SkippedMaterial: return "material code 10 (not exported)";
    case SkipReason::PlaceholderSection: return "section 100 x 100 (not exported)";
    case SkipReason::EndsCoincide: return "ends coincide";
    case SkipReason::OutlineConflict: return "outline offsets conflict with the grid";
    case SkipReason::OutlineNotPlanar: return "outline not planar";
    case SkipReason::NoOutline: return "no outline";
    case SkipReason::HostNotBuilt: return "host not built";
  }
  return "unknown";
}

}  // namespace structifc
