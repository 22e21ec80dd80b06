#pragma once
// What an export did, for people (the summary printed at the end) and for programs
// (--report FILE.json).

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "export/exporter.hpp"

namespace structifc {

struct ExportSummary {
  std::string model, output;
  std::size_t storeys = 0, members = 0;
  std::map<std::string, std::size_t> elementsByType;  // IFC type of every element built
  std::map<std::string, std::size_t> skippedByReason;
  std::vector<SkippedMember> skipped;
  std::vector<std::string> messages;  // the library's, prefixed with the storey
  std::vector<MemberFailure> failures;
  std::vector<std::string> problems;  // validation problems of the finished file
  std::size_t entities = 0, bytes = 0;
  bool written = false;
  int exitCode = 0;
  // Seconds per phase and in all.
  double readSeconds = 0, buildSeconds = 0, validateSeconds = 0, writeSeconds = 0, seconds = 0;
};

/// Fills the counts of `summary` from a finished build.
void collect(ExportSummary& summary, const ExportResult& result);

/// The summary as people read it; long lists are cut, with the number left out.
void printSummary(std::ostream& out, const ExportSummary& summary);

/// The whole summary as JSON text.
std::string summaryJson(const ExportSummary& summary);

}  // namespace structifc
