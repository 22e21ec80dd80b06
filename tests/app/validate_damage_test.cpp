// An exported frame damaged in many ways that still read (a reference to another instance
// of the same type, a number, a text or an enumeration word of the file elsewhere, an unset
// value): validating it as it is read finds what validating the whole file read finds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "export_fixture.hpp"
#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc {
namespace {

struct Token {
  std::size_t at, size;
};

TEST(ValidateDamage, CheckingAsReadFindsWhatTheWholeReadFinds) {
  const std::string good =
      testing::fixedExport(testing::fixtureModel("analysis_frame.json")).file->to_string();
  const std::size_t data = good.find("DATA;\n") + 6;
  // The type of each instance, and the instances of each type.
  std::map<std::string, std::string> typeOf;
  std::map<std::string, std::vector<std::string>> ofType;
  const std::regex instance(R"(\n(#\d+)=(\w+)\()");
  for (auto it =
           std::sregex_iterator(good.begin() + static_cast<long>(data) - 1, good.end(), instance);
       it != std::sregex_iterator(); ++it) {
    typeOf[(*it)[1]] = (*it)[2];
    ofType[(*it)[2]].push_back((*it)[1]);
  }
  // The values that may be replaced (not the instance names).
  const std::regex value(R"('(?:[^']|'')*'|#\d+|-?\d[\d.E+-]*|\.[A-Z_]+\.|\$)");
  std::vector<Token> tokens;
  std::map<char, std::vector<std::string>> byKind;
  for (auto it = std::sregex_iterator(good.begin() + static_cast<long>(data), good.end(), value);
       it != std::sregex_iterator(); ++it) {
    const auto at = static_cast<std::size_t>(it->position()) + data;
    if (good[at] == '#' && good[at - 1] == '\n') continue;
    tokens.push_back({at, static_cast<std::size_t>(it->length())});
    byKind[good[at]].push_back(it->str());
  }
  const std::vector<std::string> numbers{"0.", "-1.", "1.E-320", "5.", "0", "1", "300."};

  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("validate_damage_test_" + std::to_string(::getpid()) + ".ifc");
  // The export as it is: checked as it is read, no value it needs dropped.
  std::ofstream(path, std::ios::binary) << good;
  const ifc::Validated exported = ifc::validateFile(path.string());
  EXPECT_TRUE(exported.problems.empty());
  EXPECT_FALSE(exported.readAgain);
  std::mt19937 random(7);
  std::size_t withProblems = 0, valid = 0;
  for (int round = 0; round < 150; ++round) {
    std::string text = good;
    std::vector<std::size_t> picks;
    for (int k = 0, n = 1 << (round % 4); k < n; ++k) picks.push_back(random() % tokens.size());
    std::sort(picks.rbegin(), picks.rend());
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    for (const std::size_t k : picks) {
      const Token t = tokens[k];
      const std::string was = good.substr(t.at, t.size);
      std::string now;
      const auto any = [&](const std::vector<std::string>& from) {
        return from.empty() ? was : from[random() % from.size()];
      };
      if (random() % 10 == 0)
        now = "$";
      else if (was[0] == '#')
        now = any(ofType[typeOf[was]]);
      else if (was[0] == '\'' || was[0] == '.')
        now = any(byKind[was[0]]);
      else
        now = any(numbers);
      text.replace(t.at, t.size, now);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::string> whole;
    std::size_t entities = 0;
    try {
      const ifc::File f = ifc::File::read(text);
      entities = f.size();
      whole = ifc::validate(f);
    } catch (const ifc::StepError& e) {
      whole = {e.what()};
    }
    std::ofstream(path, std::ios::binary) << text;
    ifc::Validated asRead;
    try {
      asRead = ifc::validateFile(path.string());
    } catch (const ifc::StepError& e) {
      asRead = {0, {e.what()}};
    }
    EXPECT_EQ(asRead.entities, entities);
    ASSERT_EQ(asRead.problems, whole);
    // A damaged value never makes a rule want one dropped.
    EXPECT_FALSE(asRead.readAgain);
    (entities > 0 && !whole.empty() ? withProblems : valid) += 1;
  }
  std::filesystem::remove(path);
  // The damages reach the rules, not only the reader.
  EXPECT_GT(withProblems, 20u);
  EXPECT_GT(valid, 0u);
}

}  // namespace
}  // namespace structifc
