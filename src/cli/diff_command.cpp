#include "cli/diff_command.hpp"

#include <exception>
#include <iostream>
#include <optional>
#include <thread>

#include "export/diff_report.hpp"
#include "export/element_table.hpp"
#include "export/ifc_diff.hpp"
#include "export/reader_jobs.hpp"
#include "ifc/file.hpp"
#include "ifc/hashed_read.hpp"

namespace structifc {

namespace {

constexpr const char* kUsage = "usage: structifc diff OLD.ifc NEW.ifc [--json] [--jobs N]\n";
constexpr const char* kHelp =
    "Compares the elements of two IFC files, matched by GlobalId: those added, those\n"
    "removed, and for each changed one what changed: placement (the world placement, by\n"
    "value), shape (the representation, by value, whatever its entity numbers), name,\n"
    "description, type (entity type, PredefinedType, ObjectType), material, and each\n"
    "property or quantity as SetName.PropertyName.\n"
    "\n"
    "  --json   print {\"added\": [...], \"removed\": [...], \"changed\": [...]}\n"
    "  --jobs N threads reading the files' values, shared between the two (default 1)\n"
    "\n"
    "Exit status: 0 no difference, 1 differences, 2 a file cannot be read, a GlobalId\n"
    "occurs twice in one file, or bad options.\n";

// A file tabulated, or why not.
struct Side {
  std::optional<ElementTable> table;
  std::string error;
};

// Read on one thread keeping only the values the table reads, the rest hashed as it goes;
// the file is gone once tabulated.
void load(const std::string& path, Side& side) {
  try {
    ifc::HashedRead read = ifc::readHashed(path, 1, ElementTable::typesRead());
    side.table.emplace(read.file, std::move(read.hashes));
  } catch (const std::bad_alloc&) {
    side.error = path + ": out of memory";
  } catch (const std::exception& e) {
    side.error = path + ": " + e.what();
  }
}

}  // namespace

int diffCommand(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  bool asJson = false;
  unsigned jobs = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string> bad;
    if (takeJobsOption(args, i, jobs, bad)) {
      if (!bad) continue;
      std::cerr << "structifc diff: " << *bad << "\n" << kUsage;
      return 2;
    }
    if (a == "-h" || a == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    if (a == "--json") {
      asJson = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::cerr << "structifc diff: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2) {
    std::cerr << "structifc diff: " << (paths.size() < 2 ? "two files needed" : "only two files")
              << "\n"
              << kUsage;
    return 2;
  }

  Side older, newer;
  // Given more than one thread, the two files are read side by side; on one, one after the
  // other, so that the first file's reading is over (and its memory handed back) before the
  // second's starts.
  if (jobs > 1) {
    std::thread other([&] { load(paths[0], older); });
    load(paths[1], newer);
    other.join();
  } else {
    load(paths[0], older);
    load(paths[1], newer);
  }
  bool failed = false;
  for (const Side* s : {&older, &newer}) {
    if (s->error.empty()) continue;
    std::cerr << "structifc diff: " << s->error << "\n";
    failed = true;
  }
  if (failed) return 2;

  const DiffResult diff = diffTables(*older.table, *newer.table);
  if (asJson)
    printDiffJson(std::cout, diff);
  else
    printDiffText(std::cout, diff);
  return diff.empty() ? 0 : 1;
}

}  // namespace structifc
