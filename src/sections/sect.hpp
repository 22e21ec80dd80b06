#pragma once
// The section catalogue: profiles by section type code and section string.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/vector.hpp"
#include "ifc/file.hpp"

namespace structifc::Sect {

/// The profiles of a section, created in `file`: [0] the swept area; [1] the end profile
/// for a tapered type, or the embedded steel part of a composite type. Empty for an
/// unknown code. Throws (naming the code and the string) for dimensions that cannot make
/// a profile.
std::vector<ifc::Entity> makeProfiles(ifc::File& file, double kind, const std::string& shapeValue);
/// makeProfiles into `out` (its earlier items dropped), for a caller that reuses one buffer:
/// a section the library in use holds then costs no allocation.
void makeProfiles(ifc::File& file, double kind, const std::string& shapeValue,
                  std::vector<ifc::Entity>& out);

/// Profiles made once for the sections many members share. While one is in use on a thread
/// (UseProfileLibrary), makeProfiles gives a section it holds the profiles it holds instead
/// of making new ones. Made in a file before that file is cloned, its positions hold in
/// every clone.
class ProfileLibrary {
 public:
  /// Makes the section's profiles in `file` unless it holds them already; a section of no
  /// known code, or one that fails, leaves nothing.
  void add(ifc::File& file, double kind, const std::string& shapeValue);
  /// The positions of the section's profiles; null when it does not hold them.
  const std::vector<std::uint32_t>* find(double kind, const std::string& shapeValue) const;
  std::size_t size() const { return byKey_.size(); }

 private:
  static std::string keyOf(double kind, const std::string& shapeValue);
  // Found by a key written on the stack: every member looks its section up.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  std::unordered_map<std::string, std::vector<std::uint32_t>, KeyHash, std::equal_to<>> byKey_;
};

/// Puts a library in use on this thread for the scope (null: none).
class UseProfileLibrary {
 public:
  explicit UseProfileLibrary(const ProfileLibrary* library);
  ~UseProfileLibrary();
  UseProfileLibrary(const UseProfileLibrary&) = delete;
  UseProfileLibrary& operator=(const UseProfileLibrary&) = delete;

 private:
  const ProfileLibrary* previous_;
};

/// Makes the profiles of one code from the split section string.
using ProfileMaker = std::function<std::vector<ifc::Entity>(
    ifc::File& file, const std::vector<std::string>& paras, const std::string& shapeValue)>;

/// Registers (or replaces) the maker of a code.
void registerProfile(int code, ProfileMaker maker);

/// The profile of a planar slab outline in the panel's own system: origin points[0],
/// x towards points[1], z along v.
ifc::Entity Polygon_Section(ifc::File& file, const Vector& v, const std::vector<Vector>& points);

}  // namespace structifc::Sect
