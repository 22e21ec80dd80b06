// GlobalIds stay unique over an export of more than a million elements (a synthetic tower
// of a thousand storeys), read from the written file independently of the validator.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tool_runner.hpp"

namespace structifc::testing {
namespace {

namespace fs = std::filesystem;

using GlobalId = std::array<char, 22>;

bool isGlobalIdChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '$';
}

// The building elements among the written entity types.
bool isElement(std::string_view type) {
  for (std::string_view e : {"IFCBEAM", "IFCCOLUMN", "IFCMEMBER", "IFCWALL", "IFCSLAB",
                             "IFCOPENINGELEMENT", "IFCELEMENTASSEMBLY", "IFCVIRTUALELEMENT"})
    if (type == e) return true;
  return false;
}

TEST(GlobalIdScale, UniqueOverAMillionElementExport) {
  const fs::path dir = freshTestDir("globalids");
  ASSERT_EQ(runTool(STRUCTIFC_BINARY,
                    {"synth", "--storeys", "1000", "--bays", "10,10", "-o", "tower.json"}, dir)
                .exitCode,
            0);
  const RunResult r =
      runTool(STRUCTIFC_BINARY, {"export", "tower.json", "-o", "tower.ifc", "--quiet"}, dir,
              {.timeout = std::chrono::seconds(600)});
  ASSERT_EQ(r.exitCode, 0) << r.output;

  // Every entity whose first attribute is a 22-character GlobalId: "#12=IFCBEAM('...',".
  std::vector<GlobalId> ids;
  ids.reserve(2'000'000);
  std::size_t elements = 0;
  std::ifstream in(dir / "tower.ifc", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    const auto open = line.find('(');
    if (line.empty() || line[0] != '#' || eq == std::string::npos || open == std::string::npos ||
        open + 24 >= line.size() || line[open + 1] != '\'' || line[open + 24] != '\'')
      continue;
    GlobalId id;
    std::memcpy(id.data(), line.data() + open + 2, id.size());
    if (!std::all_of(id.begin(), id.end(), isGlobalIdChar)) continue;
    ASSERT_LE(id[0], '3') << line;  // 128 bits: the first of 22 base-64 digits holds 2 bits
    ids.push_back(id);
    elements += isElement(std::string_view(line).substr(eq + 1, open - eq - 1)) ? 1 : 0;
  }
  EXPECT_GE(elements, 1'000'000u);
  std::sort(ids.begin(), ids.end());
  const auto dup = std::adjacent_find(ids.begin(), ids.end());
  EXPECT_EQ(dup, ids.end()) << "GlobalId " << std::string(dup->data(), dup->size())
                            << " written twice among " << ids.size();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace structifc::testing
