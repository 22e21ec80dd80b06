// IfcObject UniquePropertySetNames: the property sets defining one object have distinct names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/guid.hpp"
#include "ifc/project_setup.hpp"
#include "ifc/validate.hpp"

namespace structifc::ifc {
namespace {

// The members initialise in the order declared, and that order matters: the project is set up in
// the file, and the two objects then take its owner history.
struct Fixture {
  File file;
  ProjectEntities p = setupProject(file);
  Entity a = file.create("IfcBuildingElementProxy", {create_guid(), p.ownerHistory, "A"});
  Entity b = file.create("IfcBuildingElementProxy", {create_guid(), p.ownerHistory, "B"});

  // Makes a new property and a new set at each call, so two calls with one name give two distinct
  // sets, which is what the rule is about.
  Entity set(const char* name) {
    const Entity prop = file.create("IfcPropertySingleValue",
                                    {"LoadBearing", nullptr, file.typed("IfcBoolean", true)});
    return file.create("IfcPropertySet",
                       {create_guid(), p.ownerHistory, name, nullptr, std::vector<Entity>{prop}});
  }
  void define(std::vector<Entity> objects, Entity set) {
    file.create("IfcRelDefinesByProperties",
                {create_guid(), p.ownerHistory, nullptr, nullptr, objects, set});
  }
  std::vector<std::string> problems() { return validate(file); }
};

// Sharing one set, or using a name again on another object, is no repeat: names are compared per
// object.
TEST(UniquePropertySetNames, DistinctNamesOnEachObjectAreValid) {
  Fixture f;
  f.define({f.a, f.b}, f.set("Pset_Common"));  // one set shared by two objects
  f.define({f.a}, f.set("Own"));
  f.define({f.b}, f.set("Own"));  // same name, other object
  EXPECT_TRUE(f.problems().empty()) << f.problems().front();
}

// Both sets reach b, but a has just the first, so one problem is expected, on b.
TEST(UniquePropertySetNames, TwoSetsOfOneNameOnAnObjectAreReportedOnThatObject) {
  Fixture f;
  f.define({f.a, f.b}, f.set("Pset_Common"));
  f.define({f.b}, f.set("Pset_Common"));
  const std::vector<std::string> problems = f.problems();
  ASSERT_EQ(problems.size(), 1u);
  // The equals sign after the id keeps #1 from matching #12.
  EXPECT_NE(problems[0].find("#" + std::to_string(f.b.id()) + "="), std::string::npos)
      << problems[0];
  EXPECT_NE(problems[0].find("UniquePropertySetNames"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("Pset_Common"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace structifc::ifc
