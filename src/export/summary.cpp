#include "export/summary.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

namespace structifc {
namespace {

// Lines of one list shown before the rest is counted.
constexpr std::size_t kShownLines = 20;

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

}  // namespace

void collect(ExportSummary& summary, const ExportResult& result) {
  summary.storeys = result.storeys.size();
  summary.messages = result.messages;
  for (const StoreyResult& s : result.storeys) {
    summary.members += s.members;
    for (const BuiltElement& e : s.elements) ++summary.elementsByType[std::string(e.entity.type())];
    for (const SkippedMember& m : s.skipped) {
      ++summary.skippedByReason[std::string(memberKindName(m.kind)) + ": " +
                                std::string(describe(m.reason))];
      summary.skipped.push_back(m);
    }
    summary.messages.insert(summary.messages.end(), s.messages.begin(), s.messages.end());
    summary.failures.insert(summary.failures.end(), s.failures.begin(), s.failures.end());
  }
  summary.entities = result.file->size();
}

void printSummary(std::ostream& out, const ExportSummary& s) {
  out << "structifc export " << s.model << "\n";
  out << "  storeys " << s.storeys << ", member steps " << s.members << "\n";
  out << "  elements:";
  if (s.elementsByType.empty()) out << " none";
  out << "\n";
  for (const auto& [type, n] : s.elementsByType) out << "    " << type << " " << n << "\n";
  if (!s.skippedByReason.empty()) {
    out << "  skipped:\n";
    for (const auto& [reason, n] : s.skippedByReason) out << "    " << reason << ": " << n << "\n";
    for (std::size_t i = 0; i < std::min(s.skipped.size(), kShownLines); ++i) {
      const SkippedMember& k = s.skipped[i];
      out << "    " << k.storeyName << ": " << memberKindName(k.kind) << " " << k.id << ": "
          << describe(k.reason);
      if (!k.message.empty()) out << " (" << k.message << ")";
      out << "\n";
    }
    if (s.skipped.size() > kShownLines)
      out << "    ... and " << s.skipped.size() - kShownLines << " more\n";
  }
  if (!s.messages.empty()) {
    out << "  messages (" << s.messages.size() << "):\n";
    for (std::size_t i = 0; i < std::min(s.messages.size(), kShownLines); ++i)
      out << "    " << s.messages[i] << "\n";
    if (s.messages.size() > kShownLines)
      out << "    ... and " << s.messages.size() - kShownLines << " more\n";
  }
  if (!s.failures.empty()) {
    out << "  failures (" << s.failures.size() << "):\n";
    for (std::size_t i = 0; i < std::min(s.failures.size(), kShownLines); ++i) {
      const MemberFailure& f = s.failures[i];
      out << "    " << f.storeyName << ": " << f.message << "\n";
    }
    if (s.failures.size() > kShownLines)
      out << "    ... and " << s.failures.size() - kShownLines << " more\n";
  }
  if (!s.problems.empty()) {
    out << "  invalid file (" << s.problems.size() << " problems):\n";
    for (std::size_t i = 0; i < std::min(s.problems.size(), kShownLines); ++i)
      out << "    " << s.problems[i] << "\n";
    if (s.problems.size() > kShownLines)
      out << "    ... and " << s.problems.size() - kShownLines << " more\n";
  }
  out << "  entities " << s.entities;
  if (s.written)
    out << ", " << s.bytes << " bytes written to " << s.output;
  else
    out << ", nothing written";
  out << "\n";
  out << "  time " << seconds(s.seconds) << " (read " << seconds(s.readSeconds) << ", build "
      << seconds(s.buildSeconds) << ", validate " << seconds(s.validateSeconds) << ", write "
      << seconds(s.writeSeconds) << ")\n";
}

std::string summaryJson(const ExportSummary& s) {
  using json = nlohmann::ordered_json;
  json j;
  j["model"] = s.model;
  j["output"] = s.output;
  j["written"] = s.written;
  j["exitCode"] = s.exitCode;
  j["storeys"] = s.storeys;
  j["memberSteps"] = s.members;
  j["elements"] = json::object();
  for (const auto& [type, n] : s.elementsByType) j["elements"][type] = n;
  j["skippedByReason"] = json::object();
  for (const auto& [reason, n] : s.skippedByReason) j["skippedByReason"][reason] = n;
  j["skipped"] = json::array();
  for (const SkippedMember& m : s.skipped)
    j["skipped"].push_back({{"storey", m.storeyName},
                            {"storeyIndex", m.storey},
                            {"kind", memberKindKey(m.kind)},
                            {"id", m.id},
                            {"reason", describe(m.reason)},
                            {"reasonCode", skipKey(m.reason)},
                            {"message", m.message}});
  j["messages"] = s.messages;
  j["failures"] = json::array();
  for (const MemberFailure& f : s.failures)
    j["failures"].push_back({{"storey", f.storeyName},
                             {"storeyIndex", f.storey},
                             {"kind", memberKindKey(f.kind)},
                             {"id", f.id},
                             {"message", f.message}});
  j["problems"] = s.problems;
  j["entities"] = s.entities;
  j["bytes"] = s.bytes;
  j["seconds"] = {{"read", s.readSeconds},
                  {"build", s.buildSeconds},
                  {"validate", s.validateSeconds},
                  {"write", s.writeSeconds},
                  {"total", s.seconds}};
  // Messages and names may hold any bytes the model held: never fail on them.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace structifc
