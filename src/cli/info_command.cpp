/*
 * Prints either a summary of one IFC file or, when an element is asked for, the property and
 * quantity sets of the elements that match. Options are settled before the file is opened, and
 * they decide how it is read: with its values for the element sets, or through the validator for
 * the summary. The summary first groups contained elements by the structure holding them, then
 * walks the storeys and looks each one up in that grouping. Results go to standard output and
 * complaints to standard error, so redirected results stay free of messages.
 */
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "cli/commands.hpp"
#include "core/value.hpp"
#include "export/element_sets_report.hpp"
#include "export/reader_jobs.hpp"
#include "ifc/file.hpp"
#include "ifc/type_counts.hpp"
#include "ifc/validate.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage =
    "usage: structifc info FILE.ifc [--element GLOBALID|NAME] [--jobs N]\n";
constexpr const char* kHelp =
    "Describes an IFC4 file: its size, the number of problems validate finds, its storeys\n"
    "with the elements each contains (by type), and the number of entities of each type.\n"
    "\n"
    "  --element KEY   instead, the property and quantity sets of the elements whose\n"
    "                  GlobalId or Name is KEY\n"
    "  --jobs N        threads reading the file's values (default 1)\n"
    "\n"
    "Exit status: 0 done, 1 no element has that GlobalId or Name, 2 the file cannot be read\n"
    "or bad options.\n";

// An attribute that is unset or holds anything but text gives the fallback, so the text is read
// only after its kind is known.
std::string textOr(const ifc::Attr& a, const std::string& fallback) {
  return a.kind() == ifc::Attr::Kind::Text ? a.as_text() : fallback;
}

}  // namespace

// Arguments are handled strictly left to right and the first bad one ends the run, so a help
// option counts only if nothing before it was rejected.
int infoCommand(const std::vector<std::string>& args) {
  std::string path;
  std::optional<std::string> element;
  unsigned jobs = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string> bad;
    // Has to come before the dash test further down, which would turn the jobs option away as
    // unknown.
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
      // The next argument is taken whatever it looks like, even with a leading dash. If the option
      // is repeated, the last key wins.
      element = args[++i];
      continue;
    }
    // A lone "-" has size 1, so it passes as a file name and not as an option.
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
    // The element sets need every value; the summary needs the storeys and what they
    // contain, and the rest only checked.
    static constexpr std::string_view kSummaryKeeps[] = {"IfcRelContainedInSpatialStructure",
                                                         "IfcBuildingStorey"};
    // Declared ahead of the branch because either way of reading fills it.
    ifc::File file;
    std::size_t problems = 0;
    if (element)
      file = ifc::File::read_file(path, jobs);
    else
      problems = ifc::validateFile(path, jobs, kSummaryKeeps, file).problems.size();
    if (element) {
      // Several elements can share a Name, so the result is a list and all of it is printed.
      const std::vector<ifc::Entity> found = findElements(file, *element);
      if (found.empty()) {
        std::cerr << "structifc info: " << path << ": no element has the GlobalId or Name \""
                  << *element << "\"\n";
        return 1;
      }
      printElementSets(std::cout, file, found);
      return 0;
    }
    // With an error code passed in, a failed size query does not throw: the size shows as 0 and
    // the summary goes on.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    std::cout << path << ": " << (ec ? 0 : bytes) << " bytes, " << file.size() << " entities\n";
    // Problems are only counted here; they leave the exit status at 0.
    if (problems == 0)
      std::cout << "valid IFC4\n";
    else
      std::cout << problems << (problems == 1 ? " problem" : " problems") << " (structifc validate "
                << path << " lists them)\n";

    // What each storey contains, by type.
    std::map<std::uint32_t, std::map<std::string, std::size_t>> contents;
    // A relation the validator finds wanting is named and left out of the storeys.
    for (const ifc::Entity rel : file.by_type("IfcRelContainedInSpatialStructure")) {
      // Both kinds are checked before either value is converted below. When both are wrong,
      // RelatingStructure is the one named.
      const ifc::Attr structure = rel.get("RelatingStructure");
      const ifc::Attr elements = rel.get("RelatedElements");
      const char* unset = structure.kind() != ifc::Attr::Kind::Ref   ? "RelatingStructure"
                          : elements.kind() != ifc::Attr::Kind::List ? "RelatedElements"
                                                                     : nullptr;
      if (unset) {
        std::cerr << "structifc info: " << path << ": #" << rel.id() << "=" << rel.type() << "."
                  << unset << ": expected an instance, got "
                  << (structure.is_unset() || elements.is_unset() ? "$" : "another value")
                  << "; its elements are left out of the storeys\n";
        continue;
      }
      // Keyed by entity number, so several relations to one structure add up: 3 IfcWall in one and
      // 2 in another give 5. A structure that is not a storey is counted too, but the storey loop
      // never looks it up.
      auto& c = contents[structure.as_entity().id()];
      for (const ifc::Entity e : elements.as_entities()) ++c[std::string(e.type())];
    }
    const std::vector<ifc::Entity> storeys = file.by_type("IfcBuildingStorey");
    std::cout << "storeys: " << storeys.size() << "\n";
    for (const ifc::Entity s : storeys) {
      const ifc::Attr elevation = s.get("Elevation");
      std::size_t total = 0;
      // Looked up without inserting: a storey that no usable relation names has no entry and shows
      // 0 elements.
      const auto it = contents.find(s.id());
      if (it != contents.end())
        for (const auto& [type, n] : it->second) total += n;
      std::cout << "  " << textOr(s.get("Name"), "#" + std::to_string(s.id()));
      if (elevation.is_number()) std::cout << "  elevation " << formatReal(elevation.as_real());
      std::cout << "  " << total << (total == 1 ? " element" : " elements");
      if (it != contents.end()) {
        // The separator opens the bracket once, then turns into a comma. With 2 IfcBeam and 3
        // IfcColumn the line ends "5 elements (IfcBeam 2, IfcColumn 3)", in name order because the
        // map is sorted.
        const char* sep = " (";
        for (const auto& [type, n] : it->second) {
          std::cout << sep << type << " " << n;
          sep = ", ";
        }
        std::cout << ")";
      }
      std::cout << "\n";
    }

    std::cout << "entities by type:\n";
    for (const auto& [type, n] : ifc::countByType(file))
      std::cout << "  " << type << " " << n << "\n";
  } catch (const std::exception& e) {
    std::cerr << "structifc info: " << path << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}

}  // namespace structifc
