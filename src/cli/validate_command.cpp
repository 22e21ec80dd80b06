/*
 * Checks one IFC file and turns the outcome into an exit status that scripts can test. The
 * arguments give a path and a thread count, validateFile returns an entity count and a list of
 * problems, and the result goes to standard output. A StepError thrown on the way is reported as a
 * problem of the file, while other exceptions mean that the check could not be done.
 */
#include <iostream>
#include <optional>

#include "cli/commands.hpp"
#include "export/reader_jobs.hpp"
#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage = "usage: structifc validate FILE.ifc [--jobs N]\n";
constexpr const char* kHelp =
    "Reads an IFC4 file and lists every problem: syntax, entity and attribute types and\n"
    "counts, references that do not resolve, duplicate GlobalIds, and the WHERE rules of\n"
    "the entities this program writes. FILE may be a .ifczip archive.\n"
    "\n"
    "  --jobs N   threads reading the file's values (default 1)\n"
    "\n"
    "Exit status: 0 no problems, 1 problems (listed on standard output), 2 the file\n"
    "cannot be opened or bad options.\n";

}  // namespace

int validateCommand(const std::vector<std::string>& args) {
  std::string path;
  unsigned jobs = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string> bad;
    // A true result means the argument was handled as the jobs option: with bad unset the loop
    // moves on, with bad set its text is shown. Otherwise the tests below look at the argument.
    if (takeJobsOption(args, i, jobs, bad)) {
      if (!bad) continue;
      std::cerr << "structifc validate: " << *bad << "\n" << kUsage;
      return 2;
    }
    if (a == "-h" || a == "--help") {
      std::cout << kUsage << "\n" << kHelp;
      return 0;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::cerr << "structifc validate: unknown option " << a << "\n" << kUsage;
      return 2;
    }
    if (!path.empty()) {
      std::cerr << "structifc validate: one file at a time\n" << kUsage;
      return 2;
    }
    path = a;
  }
  if (path.empty()) {
    std::cerr << "structifc validate: no file given\n" << kUsage;
    return 2;
  }

  std::vector<std::string> problems;
  // Stays 0 after a StepError, but is printed only when the problem list is empty.
  std::size_t entities = 0;
  try {
    ifc::Validated checked = ifc::validateFile(path, jobs);
    entities = checked.entities;
    problems = std::move(checked.problems);
  } catch (const ifc::StepError& e) {
    // This becomes the only entry, as problems is filled only once validateFile has returned, and
    // the run ends with 1. Handlers are tried in order, so this one stands before the general one,
    // which returns 2.
    problems.push_back(e.what());
  } catch (const std::exception& e) {
    std::cerr << "structifc validate: " << path << ": " << e.what() << "\n";
    return 2;
  }
  if (problems.empty()) {
    std::cout << path << ": valid IFC4, " << entities << " entities\n";
    return 0;
  }
  std::cout << path << ": " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
            << "\n";
  for (const std::string& p : problems) std::cout << "  " << p << "\n";
  return 1;
}

}  // namespace structifc
