#include "sections/catalogue_fields.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "sections/catalogue.hpp"
#include "sections/sect.hpp"

namespace structifc::testing {
namespace {

TEST(CatalogueFields, ListsExactlyTheCodesTheCatalogueBuilds) {
  Sect::detail::Registry r;
  Sect::detail::addPlainProfiles(r);
  Sect::detail::addTaperedProfiles(r);
  Sect::detail::addCompositeProfiles(r);
  std::set<int> built, listed;
  for (const auto& entry : r) built.insert(entry.first);
  int previous = 0;
  for (const Sect::CatalogueEntry& e : Sect::catalogueEntries()) {
    EXPECT_GT(e.code, previous) << "codes in ascending order, once each";
    previous = e.code;
    listed.insert(e.code);
  }
  EXPECT_EQ(listed, built);
}

class CatalogueFieldsTest : public IfcFileTest {};

std::string failure(ifc::File& file, int code, const std::string& section) {
  try {
    Sect::makeProfiles(file, code, section);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// A section string cut short fails on one of the fields it lacks, by its listed index and
// name; with every required field (and the optional ones all given or all left out) nothing
// is missing. So the names, their places and which may be left out are what the catalogue
// reads.
TEST_F(CatalogueFieldsTest, EachFieldIsReadAtItsPlaceUnderItsName) {
  for (const Sect::CatalogueEntry& e : Sect::catalogueEntries()) {
    std::size_t required = 0;
    for (const Sect::SectionDimension& d : e.dimensions) required += d.optional ? 0 : 1;
    std::string section = std::to_string(e.code);
    for (std::size_t given = 0; given <= e.dimensions.size(); ++given) {
      const std::string message = failure(file, e.code, section);
      if (given == required || given == e.dimensions.size()) {
        EXPECT_EQ(message.find("missing"), std::string::npos) << section << ": " << message;
      } else {
        bool named = false;
        for (std::size_t j = given; j < e.dimensions.size(); ++j)
          named =
              named || message.find("missing field " + std::to_string(j + 1) + " (" +
                                    std::string(e.dimensions[j].name) + ")") != std::string::npos;
        EXPECT_TRUE(named) << section << ": " << message;
      }
      section += "," + std::to_string(4000 / (given + 4));
    }
  }
}

}  // namespace
}  // namespace structifc::testing
