#pragma once
// Lookups derived once from the generated schema tables: names in either case, the
// subtype relation, the members a select accepts, attribute positions by name.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ifc/schema/schema.hpp"

namespace structifc::ifc {

class SchemaIndex {
 public:
  static const SchemaIndex& get();

  /// Case-insensitive lookups; -1 when there is no such name.
  int entity(std::string_view name) const;
  int definedType(std::string_view name) const;
  int enumeration(std::string_view name) const;
  int select(std::string_view name) const;

  const schema::EntityDef& def(int entity) const { return entities_[entity]; }
  std::span<const schema::Attribute> attributes(int entity) const {
    const auto& e = entities_[entity];
    return attributes_.subspan(e.attr_begin, e.attr_count);
  }
  /// Position of the attribute among the entity's explicit ones; -1 when none.
  int attributePosition(int entity, std::string_view name) const;
  /// Position of an attribute the code knows `entity` to declare (tables of positions looked
  /// up once); SchemaError naming both when the schema has no such entity or attribute.
  std::size_t declaredPosition(std::string_view entity, std::string_view attribute) const;

  const std::string& upperName(int entity) const { return upper_[entity]; }
  const std::string& upperDefinedName(int defined) const { return upperDefined_[defined]; }
  std::string_view name(int entity) const { return entities_[entity].name; }

  bool isSubtype(int entity, int of) const {
    return subtype_[static_cast<std::size_t>(entity) * count_ + static_cast<std::size_t>(of)] != 0;
  }
  /// One entity's row of isSubtype: row[of] != 0 when the entity is `of` or a subtype of it.
  const std::uint8_t* supertypeRow(int entity) const {
    return &subtype_[static_cast<std::size_t>(entity) * count_];
  }
  /// The entity and every subtype of it that can have instances.
  const std::vector<int>& concreteDescendants(int entity) const { return descendants_[entity]; }

  /// Whether a select (directly or through nested selects) accepts instances of the entity,
  /// or values of the defined type.
  bool selectAcceptsEntity(int select, int entity) const;
  bool selectAcceptsDefined(int select, int defined) const;
  /// An enumeration reached through a select (enumerations are not typed in STEP).
  bool selectAcceptsEnum(int select, int enumeration) const;
  const std::vector<int>& selectEnums(int select) const { return selectEnums_[select]; }

  /// Index of a word within an enumeration's words (upper case, dots stripped); -1 none.
  int enumWord(int enumeration, std::string_view word) const;
  std::string_view word(int enumeration, int word) const;

  /// The width a string of this defined type keeps to, its own or the nearest one it is
  /// defined on (IfcBoxAlignment: IfcLabel's 255); width 0 when there is none.
  struct StringWidth {
    std::uint32_t width = 0;
    bool fixed = false;
    int declaredBy = -1;  // the defined type that declares it
  };
  const StringWidth& stringWidth(int defined) const { return widths_[defined]; }
  /// The narrowest width that is not fixed: a string of no more bytes than this keeps to
  /// every such width, whatever its type.
  std::uint32_t narrowestWidth() const { return narrowest_; }

  /// "LIST [1:3] OF IfcLengthMeasure" and the like, for messages.
  std::string describe(const schema::TypeRef& t) const;

  std::size_t entityCount() const { return count_; }

 private:
  SchemaIndex();
  std::span<const schema::EntityDef> entities_;
  std::span<const schema::Attribute> attributes_;
  std::vector<std::string_view> attrNames_;  // parallel to attributes_
  std::size_t count_ = 0;
  std::vector<std::string> upper_;
  std::vector<std::string> upperDefined_;
  // Exact spellings (schema and upper case) to index; views into the tables above.
  std::unordered_map<std::string_view, int> entityNames_;
  std::unordered_map<std::string_view, int> definedNames_;
  static constexpr std::size_t kQuick = 4096;
  static std::size_t quickSlot(std::string_view name);
  std::vector<int> quick_;             // entity index by quickSlot of a spelling, -1 when none
  std::vector<std::uint8_t> subtype_;  // bytes, not bits: one load per test
  std::vector<std::vector<int>> descendants_;
  std::vector<std::vector<bool>> selectEntities_;  // per select, per entity
  std::vector<std::vector<int>> selectDefined_;    // per select, sorted defined types
  std::vector<std::vector<int>> selectEnums_;      // per select, enumerations
  std::vector<StringWidth> widths_;                // per defined type
  std::uint32_t narrowest_ = UINT32_MAX;
};

}  // namespace structifc::ifc
