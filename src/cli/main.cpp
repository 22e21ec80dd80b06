// structifc: turns a building's structural model into an IFC4 file.

#include <csignal>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/diff_command.hpp"
#include "cli/huge_heap.hpp"
#include "cli/schema_command.hpp"
#include "cli/synth_command.hpp"
#include "cli/takeoff_command.hpp"
#include "cli/view_command.hpp"

namespace {

constexpr const char* kHelp =
    "usage: structifc COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  export MODEL.json -o OUT.ifc   export a building model to IFC4\n"
    "  validate FILE.ifc              list the problems of an IFC4 file\n"
    "  info FILE.ifc                  counts, storeys and elements of an IFC4 file\n"
    "  diff OLD.ifc NEW.ifc [--json]  the elements two IFC files differ in, by GlobalId\n"
    "  synth -o MODEL.json ...        write a synthetic tower model\n"
    "  view FILE.ifc ...              show an exported file\n"
    "  schema [--reference]           the model file's JSON Schema, or its reference\n"
    "  takeoff FILE.ifc [--by KEY]    volumes, areas and weights by storey, material...\n"
    "\n"
    "  structifc COMMAND --help       the options of a command\n"
    "  structifc --version            the version\n";

}  // namespace

// Picks the command by the first argument and returns that command's status as the process's own.
int main(int argc, char** argv) {
  // Past a file size limit a write fails (and the output is cleaned up) instead of the
  // process being killed with a partial temporary left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // Runs ahead of the argument copies and every command, since it changes malloc's settings for
  // the whole process and only the heap grown in that call is advised.
  structifc::adviseHugeHeap();
  const std::vector<std::string> all(argv + 1, argv + argc);
  // A missing command is an error, so the help goes to standard error with status 2; help that was
  // asked for goes to standard output with status 0.
  if (all.empty()) {
    std::cerr << kHelp;
    return 2;
  }
  const std::string& command = all.front();
  // The command's own name is dropped, so a command's argument loop starts at its first option or
  // file.
  const std::vector<std::string> args(all.begin() + 1, all.end());
  try {
    if (command == "-h" || command == "--help" || command == "help") {
      std::cout << kHelp;
      return 0;
    }
    if (command == "--version" || command == "-V") {
      std::cout << structifc::versionText() << "\n";
      return 0;
    }
    if (command == "export") return structifc::exportCommand(args);
    if (command == "validate") return structifc::validateCommand(args);
    if (command == "info") return structifc::infoCommand(args);
    if (command == "diff") return structifc::diffCommand(args);
    if (command == "synth") return structifc::synthCommand(args);
    if (command == "view") return structifc::viewCommand(args);
    if (command == "schema") return structifc::schemaCommand(args);
    if (command == "takeoff") return structifc::takeoffCommand(args);
    std::cerr << "structifc: unknown command " << command << "\n\n" << kHelp;
    return 2;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and print the
    // library's own text. Only what a command lets escape arrives here; infoCommand, for one,
    // reports failures during reading itself.
    std::cerr << "structifc " << command << ": out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "structifc " << command << ": " << e.what() << "\n";
  }
  // Reached only from the two handlers, so an escaped exception ends with 2 and is not mistaken
  // for the 1 that commands return for their own outcomes, such as differences found.
  return 2;
}
