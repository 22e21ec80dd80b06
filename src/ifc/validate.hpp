#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/file.hpp"

namespace structifc::ifc {

/// Longer strings than this are refused whatever their type: a whole text kept beside a
/// shortened name (a pasted document of a few megabytes) fits, but readers that hold a
/// string whole (or copy it per use) run out of memory or time on the hundreds of millions
/// a broken or hostile file may give. Binaries (textures) are exempt.
inline constexpr std::uint32_t kMostTextBytes = 16u << 20;

/// Every problem of the file, one line each ("#12=IfcDirection: ..."); empty when valid.
/// Checks attribute types and counts, required attributes, dangling references, unique
/// GlobalIds and the WHERE rules of the entities the library writes.
std::vector<std::string> validate(const File& file);

/// The problems of the instances from position `from` (a File::Mark's `entities`) to the
/// end, as `validate` finds them, for checking what one step added as soon as it is built.
/// Costs what the range holds, not what the file does. GlobalIds are compared within the
/// range only, and the names of property sets of relations in it: `validate` of the whole
/// file still finds a repeat across ranges.
std::vector<std::string> validateRange(const File& file, std::size_t from);

/// A file's instance count and its problems, as `validate` finds them.
struct Validated {
  std::size_t entities = 0;
  std::vector<std::string> problems;
  // On one thread: a rule wanted a value dropped as the file was read, so it was read
  // again whole (the problems are the same, the time and memory those of the whole read).
  bool readAgain = false;
};
/// Reads the file at `path` and validates it, as validate(File::read_file(path, jobs))
/// would (the same errors thrown, the same problems found), in less memory on one thread:
/// each instance is checked as it is read and the values no later rule needs are dropped.
Validated validateFile(const std::string& path, unsigned jobs = 1);
/// The same, with `file` the file read: the ids and types of all its instances, and the
/// values of the instances of `keep` (entity types, with their subtypes); those of others
/// may be gone. SchemaError for an unknown type.
Validated validateFile(const std::string& path, unsigned jobs,
                       std::span<const std::string_view> keep, File& file);

}  // namespace structifc::ifc
