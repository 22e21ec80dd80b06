#pragma once
// A file read for comparing its instances by value: what is only ever compared as a whole
// (geometry, say) is reduced to its canonical hash as it is read, its values dropped.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/file.hpp"

namespace structifc::ifc {

struct HashedRead {
  /// The ids and types of all the instances; the values of those of the types kept and of
  /// those whose hash was not taken.
  File file;
  /// Per instance, its hash as CanonicalHasher gives it, where its values were dropped; 0
  /// elsewhere. For CanonicalHasher(file, hashes).
  std::vector<std::uint64_t> hashes;
};

/// Reads the file at `path` as File::read_file(path, jobs) does (the same errors thrown),
/// keeping the values of the instances of `keep` (entity types, with their subtypes). On
/// one thread, each other instance the reader settles (see ReadHook) is hashed and its
/// values dropped; on more, every value is kept. SchemaError for an unknown type.
HashedRead readHashed(const std::string& path, unsigned jobs,
                      std::span<const std::string_view> keep);

}  // namespace structifc::ifc
