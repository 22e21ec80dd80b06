#pragma once
// GlobalIds: version-1 UUIDs in the 22-character IFC form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ifc/guid_text.hpp"

namespace structifc {

/// A new GlobalId from a new time-based UUID (or, inside a ScopedDeterministicGuids on this
/// thread, the next id of its sequence).
GuidText create_guid();

/// Appends `n` new GlobalIds to `out`, 22 characters each and nothing between them: the ids
/// of a large copy without a string apiece.
void create_guids(std::size_t n, std::string& out);

/// While alive, create_guid on this thread returns a fixed sequence of random-form (version 4)
/// UUIDs drawn from (seed, stream): two exports of one model then carry the same GlobalIds, so
/// that their files can be compared byte for byte. Give each independently built part its own
/// stream, so that the ids do not depend on which worker built it. Scopes nest.
class ScopedDeterministicGuids {
 public:
  ScopedDeterministicGuids(std::uint64_t seed, std::uint64_t stream);
  ~ScopedDeterministicGuids();
  ScopedDeterministicGuids(const ScopedDeterministicGuids&) = delete;
  ScopedDeterministicGuids& operator=(const ScopedDeterministicGuids&) = delete;

 private:
  int savedMode_;
  std::uint64_t savedState_;
};

/// While alive, create_guid on this thread returns placeholders: ids unique in this process
/// (well-formed, version 4) that cost a count each, for a build whose every GlobalId is
/// replaced before the file is written. Inside it, a ScopedDeterministicGuids still draws its
/// sequence. Scopes nest.
class ScopedPlaceholderGuids {
 public:
  ScopedPlaceholderGuids();
  ~ScopedPlaceholderGuids();
  ScopedPlaceholderGuids(const ScopedPlaceholderGuids&) = delete;
  ScopedPlaceholderGuids& operator=(const ScopedPlaceholderGuids&) = delete;

 private:
  int saved_;
};

/// Where the GlobalIds of a build come from, for each part it builds on its own (maybe on
/// another thread): the clock, a stream of `seed` per part, or placeholders.
struct GuidSource {
  std::optional<std::uint64_t> seed;
  bool placeholders = false;
};

/// While alive, create_guid on this thread draws from `source`, a seed's stream `stream`.
class ScopedGuidSource {
 public:
  ScopedGuidSource(const GuidSource& source, std::uint64_t stream) {
    if (source.placeholders)
      placeholders_.emplace();
    else if (source.seed)
      seeded_.emplace(*source.seed, stream);
  }

 private:
  std::optional<ScopedPlaceholderGuids> placeholders_;
  std::optional<ScopedDeterministicGuids> seeded_;
};

namespace ifc::guid {
/// 32 hexadecimal digits (dashes allowed) to the 22-character form; ValueError otherwise.
std::string compress(std::string_view hex);
/// The 22-character form back to 32 lowercase hexadecimal digits; ValueError otherwise.
std::string expand(std::string_view globalId);
/// The 22-character form of the 16 bytes of a UUID at `bytes` (most significant first),
/// written to the 22 characters at `out`.
void encode(const unsigned char* bytes, char* out);
}  // namespace ifc::guid

}  // namespace structifc
