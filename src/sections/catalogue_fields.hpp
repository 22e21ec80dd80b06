#pragma once
// The dimension fields of every catalogue code, in section-string order, for the model
// reference. A test holds it to the codes the catalogue builds.

#include <span>
#include <string_view>

namespace structifc::Sect {

struct SectionDimension {
  std::string_view name;  // as the catalogue's messages call it: "web thickness"
  bool optional = false;  // may be left out (with the other optional ones after it)
};

struct CatalogueEntry {
  int code;
  std::string_view name;                         // "I section"
  std::span<const SectionDimension> dimensions;  // fields 1, 2, ... of the section string
  std::string_view note;                         // rules beyond the fields, "" when none
};

/// Every code the catalogue builds, in ascending order.
std::span<const CatalogueEntry> catalogueEntries();

}  // namespace structifc::Sect
