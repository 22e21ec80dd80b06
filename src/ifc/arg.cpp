/*
 * Turns a borrowed Arg back into an Attr that holds its value itself, and resolves an entity name
 * to its schema index.
 */
#include "ifc/arg.hpp"

#include "core/errors.hpp"
#include "ifc/schema_index.hpp"

namespace structifc::ifc {

// Arg(const Attr&) casts an Attr's kind number straight to Arg's, so the shared part of both enums
// must line up as far as Typed.
static_assert(static_cast<int>(Arg::Kind::Attrs) == static_cast<int>(Attr::Kind::List));
static_assert(static_cast<int>(Arg::Kind::Typed) == static_cast<int>(Attr::Kind::Typed));

EntityType::EntityType(std::string_view name) : index_(SchemaIndex::get().entity(name)) {
  if (index_ < 0) throw SchemaError("unknown IFC4 entity " + std::string(name));
}

Attr Arg::toAttr() const {
  switch (kind_) {
    case Kind::Unset: return {};
    case Kind::Derived: return Attr::derived();
    case Kind::Bool: return Attr(v_.b);
    case Kind::Unknown: return Attr::unknown();
    case Kind::Int: return Attr(v_.i);
    case Kind::Real: return Attr(v_.d);
    case Kind::Text: return Attr(as_text());
    case Kind::Enum: return Attr::enumeration(std::string(as_text()));
    case Kind::Ref: return Attr(Entity(v_.file, index()));
    case Kind::Attrs: return Attr(List(v_.attr, v_.attr + n_));
    case Kind::Typed: return *v_.attr;
    // Attr has no kind of its own for reals or instances: both become a List with one Attr per
    // element.
    case Kind::Reals: return Attr(std::vector<double>(v_.reals, v_.reals + n_));
    case Kind::Refs: return Attr(std::vector<Entity>(v_.refs, v_.refs + n_));
  }
  return {};
}

}  // namespace structifc::ifc
