/*
 * Supplies the member tests with a composite section of two equal rectangles, a lookup of the
 * parts of an assembly, and a validation that runs on a file both as built and after a round trip
 * through its text.
 */
#include "member_records.hpp"

#include "core/fields.hpp"
#include "ifc/validate.hpp"
#include "sections/sect.hpp"

namespace structifc::testing {

void registerTestSections() {
  Sect::registerProfile(kTwinRectangles, [](ifc::File& file, const std::vector<std::string>& paras,
                                            const std::string& shapeValue) {
    const double x = sectionField(paras, 1, shapeValue);
    const double y = sectionField(paras, 2, shapeValue);
    std::vector<ifc::Entity> out;
    for (const char* name : {"outer", "steel"})
      out.push_back(file.create("IfcRectangleProfileDef", {"AREA", name, nullptr, x, y}));
    return out;
  });
}

std::vector<ifc::Entity> partsOf(const ifc::File& file, ifc::Entity assembly) {
  // The first relation that names the assembly decides, and an assembly without one gives an empty
  // list.
  for (const ifc::Entity rel : file.by_type("IfcRelAggregates"))
    if (rel.get("RelatingObject").as_entity() == assembly)
      return rel.get("RelatedObjects").as_entities();
  return {};
}

std::vector<std::string> problemsWrittenAndRead(const ifc::File& file) {
  std::vector<std::string> problems = ifc::validate(file);
  // The prefix tells problems that appear only after reading back from those of the file itself.
  for (const std::string& p : ifc::validate(ifc::File::read(file.to_string())))
    problems.push_back("read back: " + p);
  return problems;
}

}  // namespace structifc::testing
