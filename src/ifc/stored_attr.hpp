#pragma once
// Attributes read where they are stored: measuring reads a few attributes of every body, and
// decoding each into an Attr costs more than the measuring.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/entity.hpp"
#include "ifc/file_impl.hpp"

namespace structifc::ifc {

/// The attribute's slot; null for a name the entity does not have (callers then go through
/// Entity::get, which says so).
const Slot* stored(const Entity& e, std::string_view name);
/// The instance an attribute refers to; through Entity::get (and its errors) when it is
/// anything but a reference.
Entity refAt(const Entity& e, std::string_view name);
/// A real attribute; through Entity::get (and its errors) otherwise.
double realAt(const Entity& e, std::string_view name);
/// A list of reals (a point's coordinates, a direction's ratios), read in place; through
/// Entity::get (and its errors) when it is anything else.
std::vector<double> realsAt(const Entity& e, std::string_view name);
std::vector<double> realsAt(const Entity& e, std::size_t position);
/// A real attribute, or `fallback` when it is unset.
double optReal(const Entity& e, std::string_view name, double fallback);
/// A text attribute (a name, a label), empty when it is unset; through Entity::get (and its
/// errors) when it is anything else.
std::string optText(const Entity& e, std::string_view name);

/// An attribute found once through the type that declares it, for code that reads it of
/// every element: inherited attributes come first, so it lies at the same position in every
/// subtype.
class StoredField {
 public:
  StoredField(std::string_view type, std::string_view name);
  /// Its slot in `e`; null where `e` is not of the type (the caller then reads it by name).
  const Slot* in(const Entity& e) const {
    const File::Impl& m = e.file().impl();
    const EntityRec& r = m.entities[e.index()];
    if (position_ < 0 || position_ >= r.attr_count || !m.schema.isSubtype(r.type, type_))
      return nullptr;
    return &m.slots[r.first_slot + static_cast<std::uint32_t>(position_)];
  }

 private:
  int type_, position_;
};

}  // namespace structifc::ifc
