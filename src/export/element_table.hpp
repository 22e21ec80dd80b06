#pragma once
// What one IFC file says about each of its elements, reduced to values that compare across
// files: the elements keyed by GlobalId, each with its world placement and hashes of its
// shape, identity, kind, materials and property values. Built in one pass over the file's
// relations, so that two files of millions of entities compare in seconds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "export/world_placement.hpp"
#include "ifc/canonical_hash.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// A GlobalId that two elements of one file share.
class DuplicateGlobalId : public Error {
 public:
  DuplicateGlobalId(const std::string& globalId, std::uint32_t first, std::uint32_t second);
  const std::string& globalId() const { return globalId_; }

 private:
  std::string globalId_;
};

struct ElementFacts {
  ifc::Entity entity;
  std::string globalId;
  std::string name;
  std::uint64_t description = 0;
  std::uint64_t kind = 0;              // the entity type, PredefinedType and ObjectType
  std::uint64_t material = 0;          // the associated materials' names and categories
  std::uint64_t shape = 0;             // the representations, by value
  std::uint64_t properties = 0;        // every property and quantity, with the type's
  std::optional<Transform> placement;  // nullopt when it cannot be resolved: then by hash
  std::uint64_t placementHash = 0;
};

/// One property or quantity: "<SetName>.<Name>" and its value's hash.
using PropertyValue = std::pair<std::string, std::uint64_t>;

class ElementTable {
 public:
  /// DuplicateGlobalId when two elements share a GlobalId.
  explicit ElementTable(const ifc::File& file);

  const ifc::File& file() const { return file_; }
  std::span<const ElementFacts> elements() const { return elements_; }
  /// Null when no element has that GlobalId.
  const ElementFacts* find(std::string_view globalId) const;

  /// The element's properties and quantities sorted by name; an occurrence's value hides
  /// its type's of the same name.
  std::vector<PropertyValue> properties(const ElementFacts& element);

 private:
  template <class Sink>
  void forEachProperty(std::uint32_t position, Sink&& sink);
  std::uint64_t materialHash(std::uint32_t position);
  std::uint64_t shapeHash(const ifc::Entity& element);

  const ifc::File& file_;
  ifc::CanonicalHasher hasher_;
  PlacementResolver placements_;
  std::vector<ElementFacts> elements_;
  std::unordered_map<std::string_view, std::uint32_t> byGlobalId_;  // views into elements_
  std::vector<std::uint32_t> positionOf_;  // per instance: its position in elements_
  // Per element position, from the relations.
  std::vector<std::vector<ifc::Entity>> propertySets_;
  std::vector<ifc::Entity> typeObject_;
  std::vector<std::vector<ifc::Entity>> materials_;
  std::unordered_map<std::uint32_t, std::vector<ifc::Entity>> typeMaterials_;  // by instance
};

}  // namespace structifc
