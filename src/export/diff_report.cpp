/*
 * Prints a DiffResult to a stream, as text lines or as one JSON object on a single line. Both
 * printers take the added, then the removed, then the changed elements, each list in the order it
 * arrives, and build what they share for one element in a small helper.
 */
#include "export/diff_report.hpp"

#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace structifc {

namespace {

using json = nlohmann::json;

// Leaves the line open for the caller to end, since a changed element's changes still follow on
// it.
void line(std::ostream& out, char mark, const DiffElement& e) {
  out << mark << ' ' << e.type << ' ' << e.globalId;
  if (!e.name.empty()) out << ' ' << e.name;
}

// The json type sorts object keys, so an entry prints globalId, name, type whatever the order
// here.
json entry(const DiffElement& e) {
  return json{{"globalId", e.globalId}, {"type", e.type}, {"name", e.name}};
}

}  // namespace

void printDiffText(std::ostream& out, const DiffResult& diff) {
  if (diff.empty()) {
    out << "no differences\n";
    return;
  }
  out << "added " << diff.added.size() << ", removed " << diff.removed.size() << ", changed "
      << diff.changed.size() << "\n";
  // A type's counts start at zero when first indexed, so two beams added and one changed give
  // "added 2, removed 0, changed 1"; the map prints types in name order.
  std::map<std::string, std::array<std::size_t, 3>> byType;
  for (const DiffElement& e : diff.added) ++byType[e.type][0];
  for (const DiffElement& e : diff.removed) ++byType[e.type][1];
  for (const ChangedElement& c : diff.changed) ++byType[c.element.type][2];
  for (const auto& [type, n] : byType)
    out << "  " << type << ": added " << n[0] << ", removed " << n[1] << ", changed " << n[2]
        << "\n";
  for (const DiffElement& e : diff.added) {
    line(out, '+', e);
    out << "\n";
  }
  for (const DiffElement& e : diff.removed) {
    line(out, '-', e);
    out << "\n";
  }
  for (const ChangedElement& c : diff.changed) {
    line(out, '~', c.element);
    const char* sep = ": ";
    for (const std::string& change : c.changes) {
      out << sep << change;
      sep = ", ";
    }
    out << "\n";
  }
}

void printDiffJson(std::ostream& out, const DiffResult& diff) {
  // Made as arrays so that an empty list prints as [] and not null.
  json added = json::array(), removed = json::array(), changed = json::array();
  for (const DiffElement& e : diff.added) added.push_back(entry(e));
  for (const DiffElement& e : diff.removed) removed.push_back(entry(e));
  for (const ChangedElement& c : diff.changed) {
    json j = entry(c.element);
    j["changes"] = c.changes;
    changed.push_back(std::move(j));
  }
  // Keys in the order a reader expects them, not sorted.
  out << "{\"added\": " << added.dump() << ", \"removed\": " << removed.dump()
      << ", \"changed\": " << changed.dump() << "}\n";
}

}  // namespace structifc
