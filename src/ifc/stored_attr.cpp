#include "ifc/stored_attr.hpp"

#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/schema_index.hpp"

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
  if (s && s->kind() == SlotKind::Ref) return Entity(&e.file(), s->ref());
  return e.get(name).as_entity();
}

// A real attribute, read in place; through Entity::get (and its errors) otherwise.
double realAt(const Entity& e, std::string_view name) {
  const Slot* s = stored(e, name);
  if (s && s->kind() == SlotKind::Real) return s->real();
  return e.get(name).as_real();
}

namespace {

// The reals of a list slot; false when it is no list or holds anything but reals.
bool readReals(const File::Impl& m, const Slot* s, std::vector<double>& out) {
  if (!s || s->kind() != SlotKind::ListOf) return false;
  const Slot::Run run = m.list(*s);
  out.resize(run.count);
  for (std::uint32_t k = 0; k < run.count; ++k) {
    const Slot& c = m.slots[run.first + k];
    if (c.kind() != SlotKind::Real) return false;
    out[k] = c.real();
  }
  return true;
}

}  // namespace

std::vector<double> realsAt(const Entity& e, std::string_view name) {
  std::vector<double> out;
  if (readReals(e.file().impl(), stored(e, name), out)) return out;
  return e.get(name).as_reals();
}

std::vector<double> realsAt(const Entity& e, std::size_t position) {
  const File::Impl& m = e.file().impl();
  std::vector<double> out;
  if (e.index() < m.entities.size()) {
    const EntityRec& r = m.entities[e.index()];
    if (position < r.attr_count &&
        readReals(m, &m.slots[r.first_slot + static_cast<std::uint32_t>(position)], out))
      return out;
  }
  return e.get(position).as_reals();
}

double optReal(const Entity& e, std::string_view name, double fallback) {
  if (const Slot* s = stored(e, name)) {
    if (s->kind() == SlotKind::Unset) return fallback;
    if (s->kind() == SlotKind::Real) return s->real();
  }
  const Attr a = e.get(name);
  return a.is_unset() ? fallback : a.as_real();
}

std::string optText(const Entity& e, std::string_view name) {
  if (const Slot* s = stored(e, name)) {
    if (s->kind() == SlotKind::Unset) return {};
    if (s->kind() == SlotKind::Text) return std::string(e.file().impl().text(*s));
  }
  const Attr a = e.get(name);
  return a.is_unset() ? std::string() : a.as_text();
}

StoredField::StoredField(std::string_view type, std::string_view name)
    : type_(SchemaIndex::get().entity(type)),
      position_(SchemaIndex::get().attributePosition(type_, name)) {}

}  // namespace structifc::ifc
