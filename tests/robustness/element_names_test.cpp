// Names a hand-edited model may carry (quotes, backslashes, line breaks, accents, CJK,
// characters beyond the 16-bit range) export, validate and read back unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "ifc/file.hpp"
#include "ifc/validate.hpp"
#include "tool_runner.hpp"

namespace structifc::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

TEST(ElementNames, AwkwardTextExportsAndReadsBackUnchanged) {
  const fs::path dir = freshTestDir("names");
  json m =
      json::parse(readFile(fs::path(STRUCTIFC_SOURCE_DIR) / "tests/robustness/data/frame.json"));
  const std::string beam = "it's \"B1\"", column = "C\\1\\", wall = "W\n41\r\t", slab = "楼板 é ü",
                    canti = "😀 \\X2\\0041\\X0\\ '';", project = "Tower 'A' \\ 中",
                    storey = "F1\nline";
  json& f = m["standardFloors"][0];
  f["beams"][0][1] = beam;
  f["columns"][0][1] = column;
  f["walls"][0][1] = wall;
  f["wallHoles"] = json{{wall, f["wallHoles"]["41"]}};
  f["slabs"][0]["record"][6] = slab;
  f["cantiSlabs"][0][1] = canti;
  m["project"]["name"] = project;
  m["storeys"][0]["name"] = storey;
  writeFile(dir / "model.json", m.dump());

  const RunResult r = runTool(STRUCTIFC_BINARY, {"export", "model.json", "-o", "out.ifc"}, dir);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(runTool(STRUCTIFC_BINARY, {"validate", "out.ifc"}, dir).exitCode, 0);

  // The file is plain ASCII, as ISO 10303-21 requires of its text.
  const std::string text = readFile(dir / "out.ifc");
  for (const char c : text) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);

  const ifc::File file = ifc::File::read(text);
  EXPECT_EQ(ifc::validate(file), std::vector<std::string>{});
  std::map<std::string, int> names;
  for (const auto& e : file.by_type("IfcRoot")) {
    if (e.is_a("IfcStructuralItem")) continue;  // an analytical member takes its element's name
    const ifc::Attr n = e.get("Name");
    if (!n.is_unset()) ++names[n.as_text()];
  }
  for (const std::string& expected : {"Beam_" + beam, "Column_" + column, "Wall_" + wall,
                                      "Slab_" + slab, "CantiSlab_" + canti, storey}) {
    EXPECT_EQ(names[expected], 1) << expected;
  }
  EXPECT_EQ(file.by_type("IfcProject").at(0).get("Name").as_text(), project);
  EXPECT_EQ(names["Wall_Hole"], 2);  // the holes found their wall by its awkward identifier
  fs::remove_all(dir);
}

}  // namespace
}  // namespace structifc::testing
