// The yardstick of the export's speed: IFC++ building and writing the entity graph the
// export makes of a floor of straight beams (profile, placement, extruded body, shape,
// member property set and its relation, per beam; one containment), read from the same
// model. Prints "beams entities seconds" for the build and write, the read left out.
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBeam.h>
#include <ifcpp/IFC4/include/IfcBeamTypeEnum.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcExtrudedAreaSolid.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcIdentifier.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcProfileTypeEnum.h>
#include <ifcpp/IFC4/include/IfcPropertySet.h>
#include <ifcpp/IFC4/include/IfcPropertySingleValue.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <ifcpp/IFC4/include/IfcRectangleProfileDef.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcRelDefinesByProperties.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/model/BuildingGuid.h>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/writer/WriterSTEP.h>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Beam {
  double x1, y1, x2, y2;
  long id;
};

template <class T>
std::shared_ptr<T> add(const std::shared_ptr<BuildingModel>& model, int& next) {
  auto e = std::make_shared<T>(next++);
  model->insertEntity(e);
  return e;
}

std::shared_ptr<IfcCartesianPoint> point(const std::shared_ptr<BuildingModel>& m, int& next,
                                         double x, double y, double z) {
  auto p = add<IfcCartesianPoint>(m, next);
  for (const double c : {x, y, z}) p->m_Coordinates.push_back(std::make_shared<IfcLengthMeasure>(c));
  return p;
}

std::shared_ptr<IfcDirection> direction(const std::shared_ptr<BuildingModel>& m, int& next,
                                        double x, double y, double z) {
  auto d = add<IfcDirection>(m, next);
  for (const double c : {x, y, z}) d->m_DirectionRatios.push_back(std::make_shared<IfcReal>(c));
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ifcpp_beams MODEL.json OUT.ifc\n";
    return 2;
  }
  std::vector<Beam> beams;
  {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.load(argv[1]).get(root)) {
      std::cerr << "ifcpp_beams: cannot read " << argv[1] << "\n";
      return 2;
    }
    for (const simdjson::dom::element f : root["standardFloors"].get_array())
      for (const simdjson::dom::element b : f["beams"].get_array()) {
        const simdjson::dom::array r = b.get_array();
        const auto num = [&](std::size_t i) {
          const simdjson::dom::element e = r.at(i);
          return e.is_double() ? double(e) : double(std::int64_t(e));
        };
        beams.push_back({num(5), num(6), num(7), num(8), std::int64_t(r.at(1))});
      }
  }
  const auto start = std::chrono::steady_clock::now();
  auto model = std::make_shared<BuildingModel>();
  int next = 1;
  auto storey = add<IfcBuildingStorey>(model, next);
  storey->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
  storey->m_Name = std::make_shared<IfcLabel>(L"F1");
  auto storeyPlacement = add<IfcLocalPlacement>(model, next);
  auto origin = add<IfcAxis2Placement3D>(model, next);
  origin->m_Location = point(model, next, 0, 0, 0);
  storeyPlacement->m_RelativePlacement = origin;
  storey->m_ObjectPlacement = storeyPlacement;
  auto up = direction(model, next, 0, 0, 1);
  auto contained = add<IfcRelContainedInSpatialStructure>(model, next);
  contained->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
  contained->m_RelatingStructure = storey;

  for (const Beam& b : beams) {
    const double dx = b.x2 - b.x1, dy = b.y2 - b.y1, length = std::hypot(dx, dy);
    auto profile = add<IfcRectangleProfileDef>(model, next);
    profile->m_ProfileType = std::make_shared<IfcProfileTypeEnum>(IfcProfileTypeEnum::ENUM_AREA);
    profile->m_ProfileName = std::make_shared<IfcLabel>(L"1,300,600");
    profile->m_XDim = std::make_shared<IfcPositiveLengthMeasure>(300.0);
    profile->m_YDim = std::make_shared<IfcPositiveLengthMeasure>(600.0);
    auto beam = add<IfcBeam>(model, next);
    beam->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
    beam->m_Name = std::make_shared<IfcLabel>(L"Beam_" + std::to_wstring(b.id));
    beam->m_PredefinedType = std::make_shared<IfcBeamTypeEnum>(IfcBeamTypeEnum::ENUM_BEAM);
    auto axes = add<IfcAxis2Placement3D>(model, next);
    axes->m_Location = point(model, next, b.x1, b.y1, 3000.0);
    axes->m_Axis = direction(model, next, dx / length, dy / length, 0);
    axes->m_RefDirection = direction(model, next, -dy / length, dx / length, 0);
    auto placement = add<IfcLocalPlacement>(model, next);
    placement->m_PlacementRelTo = storeyPlacement;
    placement->m_RelativePlacement = axes;
    beam->m_ObjectPlacement = placement;
    auto solid = add<IfcExtrudedAreaSolid>(model, next);
    solid->m_SweptArea = profile;
    solid->m_Position = origin;
    solid->m_ExtrudedDirection = up;
    solid->m_Depth = std::make_shared<IfcPositiveLengthMeasure>(length);
    auto shape = add<IfcShapeRepresentation>(model, next);
    shape->m_RepresentationIdentifier = std::make_shared<IfcLabel>(L"Body");
    shape->m_RepresentationType = std::make_shared<IfcLabel>(L"SweptSolid");
    shape->m_Items.push_back(solid);
    auto product = add<IfcProductDefinitionShape>(model, next);
    product->m_Representations.push_back(shape);
    beam->m_Representation = product;
    contained->m_RelatedElements.push_back(beam);
    auto memberId = add<IfcPropertySingleValue>(model, next);
    memberId->m_Name = std::make_shared<IfcIdentifier>(L"MemberId");
    memberId->m_NominalValue = std::make_shared<IfcIdentifier>(std::to_wstring(b.id));
    auto pset = add<IfcPropertySet>(model, next);
    pset->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
    pset->m_Name = std::make_shared<IfcLabel>(L"structifc_Member");
    pset->m_HasProperties.push_back(memberId);
    auto rel = add<IfcRelDefinesByProperties>(model, next);
    rel->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
    rel->m_RelatedObjects.push_back(beam);
    rel->m_RelatingPropertyDefinition = pset;
  }
  std::stringstream text;
  WriterSTEP writer;
  writer.writeModelToStream(text, model);
  {
    std::ofstream out(argv[2], std::ios::binary);
    out << text.rdbuf();
    if (!out) {
      std::cerr << "ifcpp_beams: cannot write " << argv[2] << "\n";
      return 2;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%zu %d %.3f\n", beams.size(), next - 1, seconds);
  return 0;
}
