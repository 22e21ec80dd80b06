#include "ifc/stored_attr.hpp"

#include "ifc/attr.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {

const Slot* stored(const Entity& e, std::string_view name) {
  const File::Impl& m = e.file().impl();
  const EntityRec& r = m.entities[e.index()];
  const int p = m.schema.attributePosition(r.type, name);
  return p < 0 ? nullptr : &m.slots[r.first_slot + static_cast<std::uint32_t>(p)];
}

// The instance an attribute refers to, read in place; through Entity::get (and its errors)
// when it is anything but a reference.
Entity refAt(const Entity& e, std::string_view name) {
  const Slot* s = stored(e, name);
  if (s && s->kind == SlotKind::Ref) return Entity(&e.file(), static_cast<std::uint32_t>(s->u));
  return e.get(name).as_entity();
}

// A real attribute, read in place; through Entity::get (and its errors) otherwise.
double realAt(const Entity& e, std::string_view name) {
  const Slot* s = stored(e, name);
  if (s && s->kind == SlotKind::Real) return s->d;
  return e.get(name).as_real();
}

double optReal(const Entity& e, std::string_view name, double fallback) {
  if (const Slot* s = stored(e, name)) {
    if (s->kind == SlotKind::Unset) return fallback;
    if (s->kind == SlotKind::Real) return s->d;
  }
  const Attr a = e.get(name);
  return a.is_unset() ? fallback : a.as_real();
}

}  // namespace structifc::ifc
