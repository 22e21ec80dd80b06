/*
 * Prints one of two texts to standard output: the JSON Schema by default, the Markdown reference
 * on request. All arguments are read before either text is produced, so an unknown option never
 * leaves half an answer on standard output.
 */
#include "cli/schema_command.hpp"

#include <iostream>

#include "export/model_reference.hpp"
#include "export/model_schema.hpp"

namespace structifc {
namespace {

constexpr const char* kUsage =
    "usage: structifc schema [--reference]\n"
    "\n"
    "Prints the JSON Schema (draft 2020-12) of the model file that structifc export reads:\n"
    "every record in its positional and its named form, with each field's meaning, unit\n"
    "and default. Point an editor at it to have a model checked and field names completed.\n"
    "\n"
    "  --reference   print the Markdown reference of the model format instead: every\n"
    "                field of every record kind, the conventions, the section codes and\n"
    "                worked examples\n"
    "  -h, --help    this text\n"
    "\n"
    "docs/structifc-model.schema.json and docs/model-format.md are these outputs;\n"
    "`make docs` rewrites them.\n";

}  // namespace

int schemaCommand(const std::vector<std::string>& args) {
  bool reference = false;
  for (const std::string& a : args) {
    // Arguments are handled from left to right, so help wins over a --reference before it but not
    // over an earlier unknown option.
    if (a == "-h" || a == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--reference") {
      reference = true;
    } else {
      std::cerr << "structifc schema: unknown option \"" << a << "\"\n\n" << kUsage;
      return 2;
    }
  }
  std::cout << (reference ? modelReferenceMarkdown() : modelSchemaJson());
  // Output may still sit in a buffer; flushing brings a late write error into the stream state
  // tested next.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "structifc schema: writing to standard output failed\n";
    return 2;
  }
  return 0;
}

}  // namespace structifc
