/*
 * Implements the info command: it parses the arguments, reads the IFC file, and prints either the
 * sets of the elements matching a key or a summary of storeys and entity types. Results go to
 * standard output and errors to standard error. The return value is the exit status that the help
 * text promises.
 */
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/element_sets_report.hpp"
#include "app/reader_jobs.hpp"
#include "core/value.hpp"
#include "ifc/file.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage =
    "usage: structifc info FILE.ifc [--element GLOBALID|NAME] [--jobs N]\n";
constexpr const char* kHelp =
    "Describes an IFC4 file: its size, its storeys with the elements each contains (by\n"
    "type), and the number of entities of each type.\n"
    "\n"
    "  --element KEY   instead, the property and quantity sets of the elements whose\n"
    "                  GlobalId or Name is KEY\n"
    "  --jobs N        threads reading the file's values (default 1)\n"
    "\n"
    "Exit status: 0 done, 1 no element has that GlobalId or Name, 2 the file cannot be read\n"
    "or bad options.\n";

// An empty text counts as present and is returned as it is; the fallback serves only values that
// are not text.
std::string textOr(const ifc::Attr& a, const std::string& fallback) {
  return a.kind() == ifc::Attr::Kind::Text ? a.as_text() : fallback;
}

}  // namespace

int infoCommand(const std::vector<std::string>& args) {
  std::string path;
  std::optional<std::string> element;
  unsigned jobs = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string> bad;
    // A true result means the argument was the jobs option; `bad` then tells whether its value was
    // refused.
    if (takeJobsOption(args, i, jobs, bad)) {
      if (!bad) continue;
      std::cerr << "structifc info: " << *bad << "\n" << kUsage;
      return 2;
    }
    if (a == "-h" || a == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    if (a == "--element") {
      if (i + 1 >= args.size()) {
        std::cerr << "structifc info: --element needs a GlobalId or a Name\n" << kUsage;
        return 2;
      }
      // The next argument is taken whatever it looks like, so a key may begin with a dash.
      element = args[++i];
      continue;
    }
    // A lone "-" passes as a file name because an option needs at least two characters.
    if ((a.size() > 1 && a[0] == '-') || !path.empty()) {
      std::cerr << "structifc info: "
                << (path.empty() ? "unknown option " + a : "one file at a time") << "\n"
                << kUsage;
      return 2;
    }
    path = a;
  }
  if (path.empty()) {
    std::cerr << "structifc info: no file given\n" << kUsage;
    return 2;
  }

  try {
    const ifc::File file = ifc::File::read_file(path, jobs);
    if (element) {
      const std::vector<ifc::Entity> found = findElements(file, *element);
      if (found.empty()) {
        std::cerr << "structifc info: " << path << ": no element has the GlobalId or Name \""
                  << *element << "\"\n";
        return 1;
      }
      // A Name need not be unique, so several elements may be printed.
      for (const ifc::Entity& e : found) printElementSets(std::cout, file, e);
      return 0;
    }
    std::error_code ec;
    // The error_code overload does not throw: if the size cannot be had, 0 is printed and the
    // summary goes on.
    const auto bytes = std::filesystem::file_size(path, ec);
    std::cout << path << ": " << (ec ? 0 : bytes) << " bytes, " << file.size() << " entities\n";

    // What each storey contains, by type.
    std::map<std::uint32_t, std::map<std::string, std::size_t>> contents;
    // Counts add up over all relations naming the same structure. Structures other than storeys
    // are counted too, but the loop below looks up storeys only.
    for (const ifc::Entity rel : file.by_type("IfcRelContainedInSpatialStructure")) {
      auto& c = contents[rel.get("RelatingStructure").as_entity().id()];
      for (const ifc::Entity e : rel.get("RelatedElements").as_entities())
        ++c[std::string(e.type())];
    }
    const std::vector<ifc::Entity> storeys = file.by_type("IfcBuildingStorey");
    std::cout << "storeys: " << storeys.size() << "\n";
    for (const ifc::Entity s : storeys) {
      const ifc::Attr elevation = s.get("Elevation");
      std::size_t total = 0;
      // A storey without a containment relation has no entry; it shows 0 elements and no bracketed
      // list.
      const auto it = contents.find(s.id());
      if (it != contents.end())
        for (const auto& [type, n] : it->second) total += n;
      std::cout << "  " << textOr(s.get("Name"), "#" + std::to_string(s.id()));
      if (elevation.is_number()) std::cout << "  elevation " << formatReal(elevation.as_real());
      std::cout << "  " << total << (total == 1 ? " element" : " elements");
      if (it != contents.end()) {
        // The first separator opens the bracket and later ones are commas, giving for example "
        // (IfcBeam 12, IfcSlab 3)".
        const char* sep = " (";
        for (const auto& [type, n] : it->second) {
          std::cout << sep << type << " " << n;
          sep = ", ";
        }
        std::cout << ")";
      }
      std::cout << "\n";
    }

    // The ordered map prints the types alphabetically.
    std::map<std::string, std::size_t> byType;
    for (std::size_t i = 0; i < file.size(); ++i) ++byType[std::string(file.at(i).type())];
    std::cout << "entities by type:\n";
    for (const auto& [type, n] : byType) std::cout << "  " << type << " " << n << "\n";
  } catch (const std::exception& e) {
    // Part of the summary may already have been printed by now; the status still reports failure.
    std::cerr << "structifc info: " << path << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace structifc
