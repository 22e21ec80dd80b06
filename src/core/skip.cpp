/*
 * Turns a skip reason into fixed text in one of two forms: a phrase for people or a camelCase key
 * for programs. Both forms are views of string literals, so a result stays valid for the whole run
 * and nobody has to free it.
 */
#include "core/skip.hpp"

namespace structifc {

std::string_view describe(SkipReason reason) {
  switch (reason) {
    case SkipReason::UndefinedSection: return "undefined section type";
    case SkipReason::SkippedMaterial: return "material code 10";
    case SkipReason::PlaceholderSection: return "section 100 x 100 (not exported)";
    case SkipReason::EndsCoincide: return "ends coincide";
    case SkipReason::OutlineConflict: return "outline offsets conflict with the grid";
    case SkipReason::OutlineNotPlanar: return "outline not planar";
    case SkipReason::NoOutline: return "no outline";
    case SkipReason::WallNotBuilt: return "wall not built";
    case SkipReason::SlabNotBuilt: return "slab not built";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer. With no
  // default in the switch, a compiler that checks enum switches can point out a reason added
  // without a phrase.
  return "unknown";
}

std::string_view skipKey(SkipReason reason) {
  switch (reason) {
    case SkipReason::UndefinedSection: return "undefinedSection";
    // The key cannot be derived from the enumerator's name: this one carries the material code
    // instead.
    case SkipReason::SkippedMaterial: return "materialCode10";
    case SkipReason::PlaceholderSection: return "placeholderSection";
    case SkipReason::EndsCoincide: return "endsCoincide";
    case SkipReason::OutlineConflict: return "outlineConflict";
    case SkipReason::OutlineNotPlanar: return "outlineNotPlanar";
    case SkipReason::NoOutline: return "noOutline";
    case SkipReason::WallNotBuilt: return "wallNotBuilt";
    case SkipReason::SlabNotBuilt: return "slabNotBuilt";
  }
  return "unknown";
}

}  // namespace structifc
