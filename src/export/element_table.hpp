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
  std::string_view type;  // the entity type, "IfcBeam"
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

/// Holds what it found, not the file: the file may go once the table is made.
class ElementTable {
 public:
  /// DuplicateGlobalId when two elements share a GlobalId.
  explicit ElementTable(const ifc::File& file);
  /// The same for a file read by ifc::readHashed keeping typesRead(), with its hashes.
  ElementTable(const ifc::File& file, std::vector<std::uint64_t> hashes);

  /// The entity types (with their subtypes) whose values the table reads; of the others it
  /// needs the hashes alone.
  static std::span<const std::string_view> typesRead();

  std::span<const ElementFacts> elements() const { return elements_; }
  /// Null when no element has that GlobalId.
  const ElementFacts* find(std::string_view globalId) const;

  /// The element's properties and quantities sorted by name; an occurrence's value hides
  /// its type's of the same name.
  std::vector<PropertyValue> properties(const ElementFacts& element) const;

 private:
  class Builder;

  // A property or quantity met: the set's and its own name, by key.
  struct Property {
    std::uint32_t key;
    bool fromType;
    std::uint64_t value;
  };
  struct Key {
    std::string name;    // "<SetName>.<Name>"
    std::uint64_t hash;  // of the set's and the property's names
  };

  std::vector<ElementFacts> elements_;
  std::unordered_map<std::string_view, std::uint32_t> byGlobalId_;  // views into elements_
  // Per element position, its properties: propertiesFrom_[i] to propertiesFrom_[i + 1].
  std::vector<Property> properties_;
  std::vector<std::uint32_t> propertiesFrom_;
  std::vector<Key> keys_;
};

}  // namespace structifc
