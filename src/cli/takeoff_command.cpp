/*
 * Reads one IFC file, sums its quantities in groups and prints them as a table or as CSV.
 * takeoffCommand collects the path and the grouping keys, takeOff computes the rows, and printCsv
 * or printTable lays them out. Both printers rely on each row's group holding one name per key, in
 * key order, and put the same four figures after it. Reading and summing finish before printing
 * starts, so a file that cannot be read leaves standard output empty.
 */
#include "cli/takeoff_command.hpp"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "export/takeoff.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage =
    "usage: structifc takeoff FILE.ifc [--by storey|material|type|section ...] [--csv]\n";
constexpr const char* kHelp =
    "Sums the base quantities of the elements of an IFC4 file: element count, volume in m3\n"
    "(NetVolume, else GrossVolume), area in m2 (NetArea, else GrossArea, of slabs;\n"
    "NetSideArea, else GrossSideArea, of walls) and weight in t (NetWeight, else\n"
    "GrossWeight, where the file gives one).\n"
    "\n"
    "  --by KEY   group by storey, material, entity type or section (Pset_*Common Reference,\n"
    "             else the profile name); given again, groups within groups\n"
    "  --csv      comma-separated values with a header row instead of a table\n"
    "\n"
    "Exit status: 0 done, 2 the file cannot be read or bad options.\n";

// Keeps trailing zeros so that decimal points line up within a table column: fixed(2.5, 3) gives
// "2.500".
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string exact(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Quotes a field only when a comma, quote or line feed in it would break the row, and doubles the
// quotes inside: 12" pipe becomes "12"" pipe".
std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

void printCsv(std::ostream& out, const Takeoff& t) {
  for (const TakeoffKey k : t.keys) out << takeoffKeyName(k) << ",";
  out << "elements,volume_m3,area_m2,weight_t\n";
  // When weighed is false the weight field stays empty, so that it can be told from a real 0.
  const auto line = [&](const std::vector<std::string>& group, const TakeoffTotals& x) {
    for (const std::string& g : group) out << csvField(g) << ",";
    out << x.elements << "," << exact(x.volume) << "," << exact(x.area) << ","
        << (x.weighed ? exact(x.weight) : "") << "\n";
  };
  for (const TakeoffRow& r : t.rows) line(r.group, r.totals);
  if (!t.keys.empty()) {
    // The label takes the first key column and the other key columns stay empty, which keeps the
    // figures under their headings: with two keys the line starts "total,,".
    std::vector<std::string> total(t.keys.size());
    total.front() = "total";
    line(total, t.total);
  }
}

void printTable(std::ostream& out, const std::string& path, const Takeoff& t) {
  out << path << ": length unit " << t.lengthUnit
      << "; volume NetVolume else GrossVolume; area NetArea/GrossArea of slabs,"
         " NetSideArea/GrossSideArea of walls; weight NetWeight else GrossWeight\n";
  // Every cell is turned into text first, since no line can be padded until the longest cell of
  // each column is known.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head;
  for (const TakeoffKey k : t.keys) head.push_back(takeoffKeyName(k));
  for (const char* h : {"elements", "volume m3", "area m2", "weight t"}) head.push_back(h);
  cells.push_back(head);
  const auto row = [&](std::vector<std::string> group, const TakeoffTotals& x) {
    group.push_back(std::to_string(x.elements));
    group.push_back(fixed(x.volume, 3));
    group.push_back(fixed(x.area, 2));
    group.push_back(x.weighed ? fixed(x.weight, 3) : "-");
    cells.push_back(std::move(group));
  };
  for (const TakeoffRow& r : t.rows) row(r.group, r.totals);
  if (!t.keys.empty()) {
    std::vector<std::string> total(t.keys.size());
    total.front() = "total";
    row(total, t.total);
  } else if (cells.size() == 1) {
    // Without keys there is no total row, so when takeOff returned no rows either, this prints the
    // totals instead of a bare header.
    row({}, t.total);
  }
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& c : cells)
    for (std::size_t i = 0; i < c.size(); ++i) width[i] = std::max(width[i], c[i].size());
  for (const auto& c : cells) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      // For example, a count of "42" under the heading "elements" gets six spaces to fill the
      // eight.
      const std::string pad(width[i] - c[i].size(), ' ');
      // Group names to the left, numbers to the right.
      out << (i ? "  " : "") << (i < t.keys.size() ? c[i] + pad : pad + c[i]);
    }
    out << "\n";
  }
}

}  // namespace

int takeoffCommand(const std::vector<std::string>& args) {
  std::string path;
  // The order of the --by options is kept: it sets the order of the leading columns and how the
  // groups nest.
  std::vector<TakeoffKey> keys;
  bool csv = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    if (a == "--csv") {
      csv = true;
      continue;
    }
    if (a == "--by") {
      if (i + 1 >= args.size()) {
        std::cerr << "structifc takeoff: --by needs storey, material, type or section\n" << kUsage;
        return 2;
      }
      try {
        keys.push_back(parseTakeoffKey(args[++i]));
      } catch (const Error& e) {
        std::cerr << "structifc takeoff: " << e.what() << "\n" << kUsage;
        return 2;
      }
      continue;
    }
    // A lone "-" does not count as an option and is taken as the path.
    if ((a.size() > 1 && a[0] == '-') || !path.empty()) {
      std::cerr << "structifc takeoff: "
                << (path.empty() ? "unknown option " + a : "one file at a time") << "\n"
                << kUsage;
      return 2;
    }
    path = a;
  }
  if (path.empty()) {
    std::cerr << "structifc takeoff: no file given\n" << kUsage;
    return 2;
  }
  try {
    const ifc::File file = ifc::File::read_file(path);
    const Takeoff t = takeOff(file, keys);
    if (csv)
      printCsv(std::cout, t);
    else
      printTable(std::cout, path, t);
  } catch (const std::exception& e) {
    std::cerr << "structifc takeoff: " << path << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace structifc
