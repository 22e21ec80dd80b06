// A type filter answers as the schema does, for each type met and again when types repeat.

#include "export/type_filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ifc/file.hpp"

namespace structifc::testing {
namespace {

TEST(TypeFilter, AnswersAsIsAForEveryInstanceOfAFile) {
  ifc::File f;
  const std::vector<std::string> types = {
      "IfcBeam",         "IfcCartesianPoint", "IfcRelAggregates", "IfcPropertySet",
      "IfcBeam",         "IfcDirection",      "IfcRelAggregates", "IfcCartesianPoint",
      "IfcOwnerHistory", "IfcSlab",           "IfcPropertySet",   "IfcDirection",
  };
  for (const std::string& t : types) f.create(t);
  for (const std::string supertype : {"IfcRoot", "IfcRelationship", "IfcCartesianPoint"}) {
    TypeFilter filter(supertype);
    for (std::size_t i = 0; i < f.size(); ++i)
      EXPECT_EQ(filter(f.at(i)), f.at(i).is_a(supertype)) << supertype << " " << types[i];
  }
}

}  // namespace
}  // namespace structifc::testing
