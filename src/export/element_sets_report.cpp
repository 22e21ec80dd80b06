/*
 * Finds products by GlobalId or Name and writes the property and quantity sets related to them as
 * indented text. The list form of printElementSets gathers the IfcRelDefinesByProperties relations
 * per element id in one pass over the file; printOne then writes a header for each element and
 * hands its relations to printSet, which turns the values into text through show. Only these
 * relations are followed, so sets held by a type object are not printed.
 */
#include "export/element_sets_report.hpp"

#include <unordered_map>

#include "core/value.hpp"
#include "ifc/attr.hpp"

namespace structifc {

namespace {

// Recurses into lists and typed values: a list of the integers 1 and 2 reads (1, 2), and a typed
// value shows its inner value without the type's name. A reference prints as its id and is not
// followed, so the depth is that of the value alone.
std::string show(const ifc::Attr& a) {
  switch (a.kind()) {
    case ifc::Attr::Kind::Unset: return "(unset)";
    case ifc::Attr::Kind::Bool: return a.as_bool() ? "TRUE" : "FALSE";
    case ifc::Attr::Kind::Unknown: return "UNKNOWN";
    case ifc::Attr::Kind::Int: return std::to_string(a.as_int());
    case ifc::Attr::Kind::Real: return formatReal(a.as_real());
    case ifc::Attr::Kind::Text: return "\"" + a.as_text() + "\"";
    case ifc::Attr::Kind::Enum: return a.as_text();
    case ifc::Attr::Kind::Typed: return show(a.typed_value());
    case ifc::Attr::Kind::Ref: return "#" + std::to_string(a.as_entity().id());
    case ifc::Attr::Kind::List: {
      std::string s = "(";
      // The opening bracket is already in s, so a size above 1 means a value has been written and
      // a comma is due.
      for (const ifc::Attr& v : a.as_list()) s += (s.size() > 1 ? ", " : "") + show(v);
      return s + ")";
    }
    default: return "?";
  }
}

// Unset, empty and non-text attributes all read as the empty string; callers cannot tell them
// apart.
std::string textOf(const ifc::Entity& e, const char* attribute) {
  const ifc::Attr a = e.get(attribute);
  return a.kind() == ifc::Attr::Kind::Text ? a.as_text() : std::string();
}

// The value of a quantity: its fourth attribute (LengthValue, AreaValue, VolumeValue, ...).
std::string quantityValue(const ifc::Entity& q) {
  return q.attribute_count() > 3 ? show(q.get(std::size_t{3})) : "?";
}

}  // namespace

std::vector<ifc::Entity> findElements(const ifc::File& file, const std::string& key) {
  std::vector<ifc::Entity> found;
  // One condition tests both attributes, so a product matching on both is still added once. Names
  // need not be unique, hence a list.
  for (const ifc::Entity& e : file.by_type("IfcProduct"))
    if (textOf(e, "GlobalId") == key || textOf(e, "Name") == key) found.push_back(e);
  return found;
}

namespace {

void printSet(std::ostream& out, const ifc::Entity& rel) {
  const ifc::Entity set = rel.get("RelatingPropertyDefinition").as_entity();
  out << "  " << textOf(set, "Name") << " (" << set.type() << ")\n";
  if (set.is_a("IfcElementQuantity")) {
    for (const ifc::Entity& q : set.get("Quantities").as_entities())
      out << "    " << textOf(q, "Name") << " = " << quantityValue(q) << "\n";
  } else if (set.is_a("IfcPropertySet")) {
    for (const ifc::Entity& p : set.get("HasProperties").as_entities()) {
      out << "    " << textOf(p, "Name");
      if (p.is_a("IfcPropertySingleValue")) out << " = " << show(p.get("NominalValue"));
      out << "\n";
    }
  }
}

void printOne(std::ostream& out, const ifc::Entity& element, const std::vector<ifc::Entity>& rels) {
  out << element.type() << " #" << element.id() << "  GlobalId " << textOf(element, "GlobalId")
      << "  Name \"" << textOf(element, "Name") << "\"\n";
  if (element.is_a("IfcElement")) {
    const ifc::Attr type = element.get("PredefinedType");
    if (!type.is_unset()) out << "  PredefinedType " << show(type) << "\n";
  }
  for (const ifc::Entity& rel : rels) printSet(out, rel);
  if (rels.empty()) out << "  no property or quantity sets\n";
}

}  // namespace

void printElementSets(std::ostream& out, const ifc::File& file, const ifc::Entity& element) {
  printElementSets(out, file, std::vector<ifc::Entity>{element});
}

void printElementSets(std::ostream& out, const ifc::File& file,
                      const std::vector<ifc::Entity>& elements) {
  // One pass over the relations for all the elements: a name every storey shares finds an
  // element per storey, and a pass per element would grow with storeys times relations.
  std::unordered_map<decltype(elements[0].id()), std::vector<ifc::Entity>> sets;
  // Gives each element an entry even if no relation names it, which the at() below relies on. An
  // element passed twice shares one entry and is printed twice.
  for (const ifc::Entity& e : elements) sets.try_emplace(e.id());
  // All objects of one relation are handled before the next, so comparing with the last entry is
  // enough to keep a relation once when it names an element twice.
  for (const ifc::Entity& rel : file.by_type("IfcRelDefinesByProperties"))
    for (const ifc::Entity& o : rel.get("RelatedObjects").as_entities())
      if (const auto it = sets.find(o.id());
          it != sets.end() && (it->second.empty() || !(it->second.back() == rel)))
        it->second.push_back(rel);
  for (const ifc::Entity& e : elements) printOne(out, e, sets.at(e.id()));
}

}  // namespace structifc
