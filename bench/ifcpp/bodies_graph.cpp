// The yardstick's first graph, kept for comparison with earlier figures: every beam's own
// profile, placement, body, shape and member property set, contained in one storey.
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBeam.h>
#include <ifcpp/IFC4/include/IfcBeamTypeEnum.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcExtrudedAreaSolid.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcIdentifier.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcProfileTypeEnum.h>
#include <ifcpp/IFC4/include/IfcPropertySet.h>
#include <ifcpp/IFC4/include/IfcPropertySingleValue.h>
#include <ifcpp/IFC4/include/IfcRectangleProfileDef.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcRelDefinesByProperties.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/model/BuildingGuid.h>

#include <cmath>

#include "ifcpp_graph.hpp"

namespace ifcpp_bench {

// Makes one storey, its placement and one containment relation, then walks the beams of every
// storey in the model and puts them all into that one storey. For each beam it adds a new profile,
// axes, solid, shape and property set to g, and wraps attribute values in objects of their own
// even where they are equal for all beams. Shared between beams are just the origin axes, the up
// direction, the storey placement and the containment relation, so these are made before the loop.
void buildBodiesGraph(const GridModel& model, Graph& g) {
  auto storey = g.add<IfcBuildingStorey>();
  storey->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
  storey->m_Name = std::make_shared<IfcLabel>(L"F1");
  auto storeyPlacement = g.add<IfcLocalPlacement>();
  // Serves twice: as the storey's own placement and as the position of each beam's solid, which
  // therefore lies directly in the beam's axes.
  auto origin = g.add<IfcAxis2Placement3D>();
  origin->m_Location = g.point(0, 0, 0);
  storeyPlacement->m_RelativePlacement = origin;
  storey->m_ObjectPlacement = storeyPlacement;
  auto up = g.direction(0, 0, 1);
  auto contained = g.add<IfcRelContainedInSpatialStructure>();
  contained->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
  contained->m_RelatingStructure = storey;

  // Beams are built anew for each storey, so a floor that two storeys refer to yields its beams
  // twice.
  for (const GridStorey& s : model.storeys)
    for (const GridBeam& b : s.floor->beams) {
      // The two ends must differ, because the length is a divisor below. A beam from (0, 0) to
      // (3000, 4000) has length 5000, Axis (0.6, 0.8, 0) and RefDirection (-0.8, 0.6, 0).
      const double dx = b.x2 - b.x1, dy = b.y2 - b.y1, length = std::hypot(dx, dy);
      auto profile = g.add<IfcRectangleProfileDef>();
      profile->m_ProfileType = std::make_shared<IfcProfileTypeEnum>(IfcProfileTypeEnum::ENUM_AREA);
      profile->m_ProfileName = std::make_shared<IfcLabel>(L"1,300,600");
      profile->m_XDim = std::make_shared<IfcPositiveLengthMeasure>(300.0);
      profile->m_YDim = std::make_shared<IfcPositiveLengthMeasure>(600.0);
      auto beam = g.add<IfcBeam>();
      beam->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
      beam->m_Name = std::make_shared<IfcLabel>(L"Beam_" + std::to_wstring(b.id));
      beam->m_PredefinedType = std::make_shared<IfcBeamTypeEnum>(IfcBeamTypeEnum::ENUM_BEAM);
      auto axes = g.add<IfcAxis2Placement3D>();
      // The level is fixed at 3000 whatever the storey, so beams of different storeys with the
      // same ends coincide.
      axes->m_Location = g.point(b.x1, b.y1, 3000.0);
      // Local z runs along the beam, so extruding along z sweeps the section from one end to the
      // other. The reference direction is horizontal, which puts the 300 across the beam and the
      // 600 upright.
      axes->m_Axis = g.direction(dx / length, dy / length, 0);
      axes->m_RefDirection = g.direction(-dy / length, dx / length, 0);
      auto placement = g.add<IfcLocalPlacement>();
      placement->m_PlacementRelTo = storeyPlacement;
      placement->m_RelativePlacement = axes;
      beam->m_ObjectPlacement = placement;
      auto solid = g.add<IfcExtrudedAreaSolid>();
      solid->m_SweptArea = profile;
      solid->m_Position = origin;
      solid->m_ExtrudedDirection = up;
      solid->m_Depth = std::make_shared<IfcPositiveLengthMeasure>(length);
      auto shape = g.add<IfcShapeRepresentation>();
      shape->m_RepresentationIdentifier = std::make_shared<IfcLabel>(L"Body");
      shape->m_RepresentationType = std::make_shared<IfcLabel>(L"SweptSolid");
      shape->m_Items.push_back(solid);
      auto product = g.add<IfcProductDefinitionShape>();
      product->m_Representations.push_back(shape);
      beam->m_Representation = product;
      contained->m_RelatedElements.push_back(beam);
      auto memberId = g.add<IfcPropertySingleValue>();
      memberId->m_Name = std::make_shared<IfcIdentifier>(L"MemberId");
      memberId->m_NominalValue = std::make_shared<IfcIdentifier>(std::to_wstring(b.id));
      auto pset = g.add<IfcPropertySet>();
      pset->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
      pset->m_Name = std::make_shared<IfcLabel>(L"structifc_Member");
      pset->m_HasProperties.push_back(memberId);
      // Each beam has a relation of its own here, since its property set holds its own id and
      // cannot be shared.
      auto rel = g.add<IfcRelDefinesByProperties>();
      rel->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
      rel->m_RelatedObjects.push_back(beam);
      rel->m_RelatingPropertyDefinition = pset;
    }
}

}  // namespace ifcpp_bench
