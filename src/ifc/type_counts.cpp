/*
 * Gathers the sizes of a file's per-type instance lists into a map ordered by type name.
 */
#include "ifc/type_counts.hpp"

#include "ifc/file_impl.hpp"

namespace structifc::ifc {

std::map<std::string_view, std::size_t> countByType(const File& file) {
  const File::Impl& m = file.impl();
  std::map<std::string_view, std::size_t> counts;
  // A position in byType is also the schema's type number; empty types get no entry.
  for (std::size_t type = 0; type < m.byType.size(); ++type)
    if (!m.byType[type].empty())
      counts.emplace(m.schema.name(static_cast<int>(type)), m.byType[type].size());
  return counts;
}

}  // namespace structifc::ifc
