// The graph the export writes of a floor of straight beams, built the way a user of IFC++
// builds one: an entity object per entity, an attribute object per attribute, and maps
// from a value to the entity that every beam of that value shares.
#include <ifcpp/IFC4/include/IfcAnalysisModelTypeEnum.h>
#include <ifcpp/IFC4/include/IfcApplication.h>
#include <ifcpp/IFC4/include/IfcAreaMeasure.h>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBeam.h>
#include <ifcpp/IFC4/include/IfcBeamType.h>
#include <ifcpp/IFC4/include/IfcBeamTypeEnum.h>
#include <ifcpp/IFC4/include/IfcBoolean.h>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcCardinalPointReference.h>
#include <ifcpp/IFC4/include/IfcChangeActionEnum.h>
#include <ifcpp/IFC4/include/IfcColourRgb.h>
#include <ifcpp/IFC4/include/IfcConversionBasedUnit.h>
#include <ifcpp/IFC4/include/IfcDimensionCount.h>
#include <ifcpp/IFC4/include/IfcDimensionalExponents.h>
#include <ifcpp/IFC4/include/IfcEdge.h>
#include <ifcpp/IFC4/include/IfcElementCompositionEnum.h>
#include <ifcpp/IFC4/include/IfcElementQuantity.h>
#include <ifcpp/IFC4/include/IfcExtrudedAreaSolid.h>
#include <ifcpp/IFC4/include/IfcGeometricProjectionEnum.h>
#include <ifcpp/IFC4/include/IfcGeometricRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcGeometricRepresentationSubContext.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcIdentifier.h>
#include <ifcpp/IFC4/include/IfcInteger.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcMassMeasure.h>
#include <ifcpp/IFC4/include/IfcMaterial.h>
#include <ifcpp/IFC4/include/IfcMaterialDefinitionRepresentation.h>
#include <ifcpp/IFC4/include/IfcMaterialProfile.h>
#include <ifcpp/IFC4/include/IfcMaterialProfileSet.h>
#include <ifcpp/IFC4/include/IfcMaterialProfileSetUsage.h>
#include <ifcpp/IFC4/include/IfcMeasureWithUnit.h>
#include <ifcpp/IFC4/include/IfcNormalisedRatioMeasure.h>
#include <ifcpp/IFC4/include/IfcOrganization.h>
#include <ifcpp/IFC4/include/IfcOwnerHistory.h>
#include <ifcpp/IFC4/include/IfcPerson.h>
#include <ifcpp/IFC4/include/IfcPersonAndOrganization.h>
#include <ifcpp/IFC4/include/IfcPlaneAngleMeasure.h>
#include <ifcpp/IFC4/include/IfcPolyline.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcProfileTypeEnum.h>
#include <ifcpp/IFC4/include/IfcProject.h>
#include <ifcpp/IFC4/include/IfcPropertySet.h>
#include <ifcpp/IFC4/include/IfcPropertySingleValue.h>
#include <ifcpp/IFC4/include/IfcQuantityArea.h>
#include <ifcpp/IFC4/include/IfcQuantityLength.h>
#include <ifcpp/IFC4/include/IfcQuantityVolume.h>
#include <ifcpp/IFC4/include/IfcQuantityWeight.h>
#include <ifcpp/IFC4/include/IfcRectangleProfileDef.h>
#include <ifcpp/IFC4/include/IfcRelAggregates.h>
#include <ifcpp/IFC4/include/IfcRelAssignsToGroup.h>
#include <ifcpp/IFC4/include/IfcRelAssignsToProduct.h>
#include <ifcpp/IFC4/include/IfcRelAssociatesMaterial.h>
#include <ifcpp/IFC4/include/IfcRelConnectsStructuralMember.h>
#include <ifcpp/IFC4/include/IfcRelContainedInSpatialStructure.h>
#include <ifcpp/IFC4/include/IfcRelDefinesByProperties.h>
#include <ifcpp/IFC4/include/IfcRelDefinesByType.h>
#include <ifcpp/IFC4/include/IfcRelServicesBuildings.h>
#include <ifcpp/IFC4/include/IfcSIPrefix.h>
#include <ifcpp/IFC4/include/IfcSIUnit.h>
#include <ifcpp/IFC4/include/IfcSIUnitName.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/IFC4/include/IfcSite.h>
#include <ifcpp/IFC4/include/IfcStructuralAnalysisModel.h>
#include <ifcpp/IFC4/include/IfcStructuralCurveMember.h>
#include <ifcpp/IFC4/include/IfcStructuralCurveMemberTypeEnum.h>
#include <ifcpp/IFC4/include/IfcStructuralPointConnection.h>
#include <ifcpp/IFC4/include/IfcStyledItem.h>
#include <ifcpp/IFC4/include/IfcStyledRepresentation.h>
#include <ifcpp/IFC4/include/IfcSurfaceSide.h>
#include <ifcpp/IFC4/include/IfcSurfaceStyle.h>
#include <ifcpp/IFC4/include/IfcSurfaceStyleShading.h>
#include <ifcpp/IFC4/include/IfcText.h>
#include <ifcpp/IFC4/include/IfcTimeStamp.h>
#include <ifcpp/IFC4/include/IfcTopologyRepresentation.h>
#include <ifcpp/IFC4/include/IfcUnitAssignment.h>
#include <ifcpp/IFC4/include/IfcUnitEnum.h>
#include <ifcpp/IFC4/include/IfcVertexPoint.h>
#include <ifcpp/IFC4/include/IfcVolumeMeasure.h>
#include <ifcpp/model/BuildingGuid.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "ifcpp_graph.hpp"

namespace ifcpp_bench {

namespace {

// Turns a grid model into a complete IFC entity graph, with physical beams and a structural
// analysis model beside them. The project part comes first and makes the history, axes, contexts,
// units, building and styles that later steps point at. Each storey then adds its beams; entities
// that depend just on a section, a length or a point are made at first use and looked up in the
// class's maps afterwards. Every beam also yields an analysis member between two shared nodes, and
// the last step gathers nodes and members into one group. Bad beam data ends the build with an
// exception.
template <class T>
using Ptr = std::shared_ptr<T>;

Ptr<IfcGloballyUniqueId> guid() {
  return std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>());
}

Ptr<IfcLabel> label(const std::wstring& text) {
  return std::make_shared<IfcLabel>(text);
}

// Widens char by char without decoding, so the result has one wchar_t for each byte of the input.
std::wstring wide(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}

// The default materials table's two entries, each with its surface style in every file; a
// beam grid's beams are concrete.
struct Material {
  // Matched against a beam's material in materialOf, and the key of the style map.
  long code;
  const wchar_t* name;
  const wchar_t* category;
  double density;  // kg/m³
  // Red, green and blue, each from 0 to 1 as IfcNormalisedRatioMeasure requires.
  std::array<double, 3> colour;
};
// A row added here is accepted by materialOf and gets a style in project(), but the error text in
// materialOf spells the codes out by hand and has to be changed with it.
constexpr Material kMaterials[] = {
    {1, L"Concrete", L"concrete", 2500.0, {0.78, 0.78, 0.76}},
    {5, L"Steel", L"steel", 7850.0, {0.42, 0.5, 0.6}},
};

// Returns a reference into the constant table, so it stays valid for the whole run. A code that is
// not in the table ends the build instead of falling back to a default.
const Material& materialOf(const GridBeam& b) {
  for (const Material& m : kMaterials)
    if (m.code == b.material) return m;
  throw std::runtime_error("beam " + std::to_string(b.id) + ": materialCode " +
                           std::to_string(b.material) + " is not concrete (1) or steel (5)");
}

// Both in millimetres, as sectionOf divides their product by 1e6 to get square metres.
struct Rectangle {
  double width, depth;
};

// "1,W,D": the only section a beam grid has.
Rectangle rectangleOf(const GridBeam& b) {
  double w = 0, d = 0;
  int used = 0;
  // The %n stores how many characters were read and does not count in sscanf's result, so success
  // is 2. Comparing it with the string's size rejects trailing text: "1,300,600" is read to its
  // end at 9, while "1,300,600,20" also stops at 9 but has 12 characters and throws. Zero and
  // negative sizes throw as well.
  if (std::sscanf(b.section.c_str(), "1,%lf,%lf%n", &w, &d, &used) != 2 ||
      used != int(b.section.size()) || w <= 0 || d <= 0)
    throw std::runtime_error("beam " + std::to_string(b.id) + ": sectionString \"" + b.section +
                             "\" is not a rectangle 1,WIDTH,DEPTH");
  return {w, d};
}

std::wstring number(double v) {
  // to_wstring writes six decimals, and the trailing zeros go first, then a bare point: 300
  // becomes "300.000000", "300." and "300", and 12.5 ends as "12.5". The point stops the erasing,
  // so the zeros of a whole number survive.
  std::wstring s = std::to_wstring(v);
  s.erase(s.find_last_not_of(L'0') + 1);
  if (!s.empty() && s.back() == L'.') s.pop_back();
  return s;
}

// Builds one graph per object: the maps and lists below gather state during the run and are never
// reset, so build() is meant to be called once. It holds references to the model and the graph,
// and both must outlive it.
class FullGraph {
 public:
  FullGraph(const GridModel& model, Graph& g) : model_(model), g_(g) {}

  // The order matters. The storeys would otherwise copy null pointers for the history, axes and
  // contexts and find no style, and the analysis model takes its members from lists that the
  // storeys fill.
  void build() {
    project();
    for (const GridStorey& s : model_.storeys) storey(s);
    analysisModel();
  }

 private:
  // What every beam of one section and material shares: its profile, material profile set
  // and usage, type, common property sets, cross-section area and the relations that list
  // the beams and their analysis members.
  struct Section {
    // Also the mark that the section has been made: sectionOf returns early once it is set.
    Ptr<IfcRectangleProfileDef> profile;
    Ptr<IfcMaterialProfileSet> profileSet;
    Ptr<IfcSurfaceStyle> style;
    Rectangle rectangle{};
    // The beams are related to the profile set usage, the analysis members to the profile set
    // itself. The second relation stays null until analysisMember meets the section's first
    // member.
    Ptr<IfcRelAssociatesMaterial> usageOfBeams, materialOfMembers;
    Ptr<IfcRelDefinesByType> typeOfBeams;
    Ptr<IfcRelDefinesByProperties> commonOfBeams;
    // Null until quantitiesOf makes the first quantity set of the section; sets for other lengths
    // then reuse it.
    Ptr<IfcQuantityArea> area;
    // Square metres and kg/m³, the units the volume and weight are worked out in.
    double areaM2 = 0, density = 0;
    // Keyed by the exact length in millimetres: lengths that differ in the last bit get separate
    // sets.
    std::map<double, Ptr<IfcRelDefinesByProperties>> quantitiesByLength;
  };

  const GridModel& model_;
  Graph& g_;
  // Set by project() before its first call of rooted(), which copies this pointer into each rooted
  // entity.
  Ptr<IfcOwnerHistory> history_;
  Ptr<IfcDirection> x_, y_, z_;
  Ptr<IfcAxis2Placement3D> world_;
  Ptr<IfcGeometricRepresentationContext> model3d_;
  Ptr<IfcGeometricRepresentationSubContext> axisContext_, referenceContext_;
  Ptr<IfcBuilding> building_;
  // The analysis placement stays null until the first beam, so a model without beams gets none.
  Ptr<IfcLocalPlacement> buildingPlacement_, analysisPlacement_;
  std::map<long, Ptr<IfcSurfaceStyle>> styles_;
  // Keyed by section string and material code. References into a std::map survive later
  // insertions, which lets sectionOf hand out a Section& that is filled further during the run.
  std::map<std::pair<std::string, long>, Section> sections_;
  Ptr<IfcCartesianPoint> axisStart_;
  // Keyed by length alone, because the points are in the beam's own axes and do not depend on
  // where the beam lies.
  std::map<double, Ptr<IfcCartesianPoint>> axisEnds_;
  // One map for each property name, because integerProperty looks up by value only.
  std::map<long, Ptr<IfcPropertySingleValue>> sectionTypes_, materialCodes_;
  // Keeps the two entities that make up a node: relations to members point at the connection, and
  // edges at the vertex.
  struct Node {
    Ptr<IfcStructuralPointConnection> connection;
    Ptr<IfcVertexPoint> vertex;
  };
  // The factors make the order of the coordinates count. A plain XOR would give (3000, 0, 0) and
  // (0, 3000, 0) the same hash, and a grid is full of such mirrored pairs.
  struct PointHash {
    std::size_t operator()(const std::array<double, 3>& p) const {
      const std::hash<double> h;
      return h(p[0]) ^ (h(p[1]) * 31) ^ (h(p[2]) * 1009);
    }
  };
  // Points match on exact coordinates, without a tolerance, so beam ends meet in one node only
  // when their numbers are equal.
  std::unordered_map<std::array<double, 3>, Node, PointHash> nodes_;
  // They give the group relation a fixed order, which iterating over the unordered node map would
  // not.
  std::vector<Ptr<IfcObjectDefinition>> nodeList_, memberList_;  // as made

  template <class T>
  Ptr<T> rooted() {
    auto e = g_.add<T>();
    e->m_GlobalId = guid();
    e->m_OwnerHistory = history_;
    return e;
  }

  // The three axes are shared; any other direction is the beam's own.
  Ptr<IfcDirection> direction(double x, double y, double z) {
    // Exact comparison is enough for beams along an axis, as 6000 / 6000 is exactly 1. A beam
    // along +x finds x_ for its own direction, while its reference direction (0, -1, 0) is made
    // anew.
    if (x == 1 && y == 0 && z == 0) return x_;
    if (x == 0 && y == 1 && z == 0) return y_;
    if (x == 0 && y == 0 && z == 1) return z_;
    // Adding 0.0 turns a negative zero into a positive one. A beam along -y has ux = 0, so its
    // reference direction is (-1, -0.0, 0) and is stored as (-1, 0, 0).
    return g_.direction(x + 0.0, y + 0.0, z + 0.0);
  }

  // A null relTo makes the placement absolute, which the site uses. The axes are referenced and
  // not copied, so several placements can share world_.
  Ptr<IfcLocalPlacement> placement(const Ptr<IfcLocalPlacement>& relTo,
                                   const Ptr<IfcAxis2Placement3D>& axes) {
    auto p = g_.add<IfcLocalPlacement>();
    p->m_PlacementRelTo = relTo;
    p->m_RelativePlacement = axes;
    return p;
  }

  // Leaves the prefix unset; the callers that need milli or kilo add it to the returned unit.
  Ptr<IfcSIUnit> siUnit(IfcUnitEnum::IfcUnitEnumEnum type, IfcSIUnitName::IfcSIUnitNameEnum name) {
    auto u = g_.add<IfcSIUnit>();
    u->m_UnitType = std::make_shared<IfcUnitEnum>(type);
    u->m_Name = std::make_shared<IfcSIUnitName>(name);
    return u;
  }

  Ptr<IfcGeometricRepresentationSubContext> subContext(
      const wchar_t* id, IfcGeometricProjectionEnum::IfcGeometricProjectionEnumEnum view) {
    auto c = g_.add<IfcGeometricRepresentationSubContext>();
    c->m_ContextIdentifier = label(id);
    c->m_ContextType = label(L"Model");
    c->m_ParentContext = model3d_;
    c->m_TargetView = std::make_shared<IfcGeometricProjectionEnum>(view);
    return c;
  }

  // Makes one relation for a single part, so a building with ten storeys has ten relations, not
  // one that lists them.
  Ptr<IfcRelAggregates> aggregate(const Ptr<IfcObjectDefinition>& whole,
                                  const Ptr<IfcObjectDefinition>& part) {
    auto r = rooted<IfcRelAggregates>();
    r->m_RelatingObject = whole;
    r->m_RelatedObjects.push_back(part);
    return r;
  }

  void project() {
    auto person = g_.add<IfcPerson>();
    person->m_FamilyName = label(L"structifc");
    auto organization = g_.add<IfcOrganization>();
    organization->m_Name = label(L"structifc");
    auto user = g_.add<IfcPersonAndOrganization>();
    user->m_ThePerson = person;
    user->m_TheOrganization = organization;
    auto application = g_.add<IfcApplication>();
    application->m_ApplicationDeveloper = organization;
    application->m_Version = label(L"0.2.0");
    application->m_ApplicationFullName = label(L"ifcpp_beams");
    application->m_ApplicationIdentifier = std::make_shared<IfcIdentifier>(L"ifcpp_beams");
    // Read once, so that the creation and modification dates of the shared history agree.
    const int now = int(std::time(nullptr));
    history_ = g_.add<IfcOwnerHistory>();
    history_->m_OwningUser = user;
    history_->m_OwningApplication = application;
    history_->m_ChangeAction =
        std::make_shared<IfcChangeActionEnum>(IfcChangeActionEnum::ENUM_ADDED);
    history_->m_LastModifiedDate = std::make_shared<IfcTimeStamp>(now);
    history_->m_CreationDate = std::make_shared<IfcTimeStamp>(now);

    x_ = g_.direction(1, 0, 0);
    y_ = g_.direction(0, 1, 0);
    z_ = g_.direction(0, 0, 1);
    world_ = g_.add<IfcAxis2Placement3D>();
    world_->m_Location = g_.point(0, 0, 0);
    world_->m_Axis = z_;
    world_->m_RefDirection = x_;
    // True north is given in the ground plane with two ratios, (0, 1), so it is built by hand
    // instead of through the three-ratio helper.
    auto north = g_.add<IfcDirection>();
    for (const double c : {0.0, 1.0})
      north->m_DirectionRatios.push_back(std::make_shared<IfcReal>(c));
    model3d_ = g_.add<IfcGeometricRepresentationContext>();
    model3d_->m_ContextType = label(L"Model");
    model3d_->m_CoordinateSpaceDimension = std::make_shared<IfcDimensionCount>(3);
    model3d_->m_Precision = std::make_shared<IfcReal>(1e-5);
    model3d_->m_WorldCoordinateSystem = world_;
    model3d_->m_TrueNorth = north;
    // The returned pointer is not kept, because the beam bodies refer to model3d_ itself. The
    // other two are kept for the axis lines and the analysis topology.
    subContext(L"Body", IfcGeometricProjectionEnum::ENUM_MODEL_VIEW);
    axisContext_ = subContext(L"Axis", IfcGeometricProjectionEnum::ENUM_GRAPH_VIEW);
    referenceContext_ = subContext(L"Reference", IfcGeometricProjectionEnum::ENUM_GRAPH_VIEW);

    auto units = g_.add<IfcUnitAssignment>();
    // Lengths are in millimetres, but areas and volumes are in square and cubic metres. This is
    // why sectionOf divides by 1e6 and quantitiesOf by 1000.
    auto mm = siUnit(IfcUnitEnum::ENUM_LENGTHUNIT, IfcSIUnitName::ENUM_METRE);
    mm->m_Prefix = std::make_shared<IfcSIPrefix>(IfcSIPrefix::ENUM_MILLI);
    units->m_Units.push_back(mm);
    units->m_Units.push_back(siUnit(IfcUnitEnum::ENUM_AREAUNIT, IfcSIUnitName::ENUM_SQUARE_METRE));
    units->m_Units.push_back(siUnit(IfcUnitEnum::ENUM_VOLUMEUNIT, IfcSIUnitName::ENUM_CUBIC_METRE));
    auto radian = siUnit(IfcUnitEnum::ENUM_PLANEANGLEUNIT, IfcSIUnitName::ENUM_RADIAN);
    // All exponents are zero because a plane angle has no dimension.
    auto exponents = g_.add<IfcDimensionalExponents>();
    exponents->m_LengthExponent = exponents->m_MassExponent = exponents->m_TimeExponent = 0;
    exponents->m_ElectricCurrentExponent = exponents->m_ThermodynamicTemperatureExponent = 0;
    exponents->m_AmountOfSubstanceExponent = exponents->m_LuminousIntensityExponent = 0;
    auto factor = g_.add<IfcMeasureWithUnit>();
    // One degree in radians, about 0.0174533. The file's angle unit is the degree; the radian
    // enters it only as the base of this conversion.
    factor->m_ValueComponent = std::make_shared<IfcPlaneAngleMeasure>(M_PI / 180);
    factor->m_UnitComponent = radian;
    auto degree = g_.add<IfcConversionBasedUnit>();
    degree->m_Dimensions = exponents;
    degree->m_UnitType = std::make_shared<IfcUnitEnum>(IfcUnitEnum::ENUM_PLANEANGLEUNIT);
    degree->m_Name = label(L"DEGREE");
    degree->m_ConversionFactor = factor;
    units->m_Units.push_back(degree);
    // The SI unit name for mass is the gram, so kilograms need the kilo prefix.
    auto kg = siUnit(IfcUnitEnum::ENUM_MASSUNIT, IfcSIUnitName::ENUM_GRAM);
    kg->m_Prefix = std::make_shared<IfcSIPrefix>(IfcSIPrefix::ENUM_KILO);
    units->m_Units.push_back(kg);

    auto project = rooted<IfcProject>();
    project->m_Name = label(wide(model_.projectName));
    project->m_RepresentationContexts.push_back(model3d_);
    project->m_UnitsInContext = units;
    // The site has no parent placement and the building refers to the site's, both with the world
    // axes, so building coordinates equal world coordinates.
    auto sitePlacement = placement(nullptr, world_);
    auto site = rooted<IfcSite>();
    site->m_Name = label(L"Site");
    site->m_ObjectPlacement = sitePlacement;
    site->m_CompositionType =
        std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    buildingPlacement_ = placement(sitePlacement, world_);
    building_ = rooted<IfcBuilding>();
    building_->m_Name = label(wide(model_.projectName));
    building_->m_ObjectPlacement = buildingPlacement_;
    building_->m_CompositionType =
        std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    aggregate(project, site);
    aggregate(site, building_);

    for (const Material& m : kMaterials) {
      auto colour = g_.add<IfcColourRgb>();
      colour->m_Name = label(m.name);
      colour->m_Red = std::make_shared<IfcNormalisedRatioMeasure>(m.colour[0]);
      colour->m_Green = std::make_shared<IfcNormalisedRatioMeasure>(m.colour[1]);
      colour->m_Blue = std::make_shared<IfcNormalisedRatioMeasure>(m.colour[2]);
      auto shading = g_.add<IfcSurfaceStyleShading>();
      shading->m_SurfaceColour = colour;
      shading->m_Transparency = std::make_shared<IfcNormalisedRatioMeasure>(0.0);
      auto style = g_.add<IfcSurfaceStyle>();
      style->m_Name = label(m.name);
      style->m_Side = std::make_shared<IfcSurfaceSide>(IfcSurfaceSide::ENUM_BOTH);
      style->m_Styles.push_back(shading);
      // Must be filled before the first storey, since sectionOf reads it with at(), which throws
      // on an absent code.
      styles_[m.code] = style;
    }
  }

  Ptr<IfcPropertySingleValue> property(const wchar_t* name, const Ptr<IfcValue>& value) {
    auto p = g_.add<IfcPropertySingleValue>();
    p->m_Name = std::make_shared<IfcIdentifier>(name);
    p->m_NominalValue = value;
    return p;
  }

  Ptr<IfcPropertySingleValue> integerProperty(std::map<long, Ptr<IfcPropertySingleValue>>& shared,
                                              const wchar_t* name, long value) {
    // The reference is to the map's own slot, so assigning to p stores the new property for later
    // calls. The name is used just when a value is first seen; sharing one map between two names
    // would return a property with the wrong name.
    auto& p = shared[value];
    if (!p) p = property(name, std::make_shared<IfcInteger>(int(value)));
    return p;
  }

  Ptr<IfcPropertySet> propertySet(const wchar_t* name) {
    auto s = rooted<IfcPropertySet>();
    s->m_Name = label(name);
    return s;
  }

  // The relation comes back without related objects. The caller appends its beams, which is how
  // one relation can serve many of them.
  Ptr<IfcRelDefinesByProperties> defines(const Ptr<IfcPropertySetDefinition>& set) {
    auto r = rooted<IfcRelDefinesByProperties>();
    r->m_RelatingPropertyDefinition = set;
    return r;
  }

  // The beams' material, the type and the common property set of a section, made by its
  // first beam.
  Section& sectionOf(const GridBeam& b) {
    // Looking up an unknown key inserts an empty Section, whose null profile tells the code below
    // to fill it.
    Section& s = sections_[{b.section, b.material}];
    if (s.profile) return s;
    // Material and section string are checked before any entity of the section is made; either
    // check may throw.
    const Material& m = materialOf(b);
    const Rectangle r = s.rectangle = rectangleOf(b);
    // For "1,300,600" in concrete this gives "R 300x600 Concrete", the name used for the material
    // profile, the profile set and the beam type.
    const std::wstring name = L"R " + number(r.width) + L"x" + number(r.depth) + L" " + m.name;
    s.profile = g_.add<IfcRectangleProfileDef>();
    s.profile->m_ProfileType = std::make_shared<IfcProfileTypeEnum>(IfcProfileTypeEnum::ENUM_AREA);
    s.profile->m_ProfileName = label(wide(b.section));
    s.profile->m_XDim = std::make_shared<IfcPositiveLengthMeasure>(r.width);
    s.profile->m_YDim = std::make_shared<IfcPositiveLengthMeasure>(r.depth);
    s.style = styles_.at(m.code);

    auto material = g_.add<IfcMaterial>();
    material->m_Name = label(m.name);
    material->m_Category = label(m.category);
    // Has no geometry item: it carries the style of the material itself. Each beam's solid gets a
    // styled item of its own in storey().
    auto swatch = g_.add<IfcStyledItem>();
    swatch->m_Styles.push_back(s.style);
    auto styled = g_.add<IfcStyledRepresentation>();
    styled->m_ContextOfItems = model3d_;
    styled->m_RepresentationIdentifier = label(L"Style");
    styled->m_RepresentationType = label(L"Material");
    styled->m_Items.push_back(swatch);
    auto looks = g_.add<IfcMaterialDefinitionRepresentation>();
    looks->m_Representations.push_back(styled);
    looks->m_RepresentedMaterial = material;
    auto materialProfile = g_.add<IfcMaterialProfile>();
    materialProfile->m_Name = label(name);
    materialProfile->m_Material = material;
    materialProfile->m_Profile = s.profile;
    s.profileSet = g_.add<IfcMaterialProfileSet>();
    s.profileSet->m_Name = label(name);
    s.profileSet->m_MaterialProfiles.push_back(materialProfile);
    // The usage is for the beams, while the beam type below is related to the plain profile set.
    auto usage = g_.add<IfcMaterialProfileSetUsage>();
    usage->m_ForProfileSet = s.profileSet;
    usage->m_CardinalPoint = std::make_shared<IfcCardinalPointReference>(5);
    s.usageOfBeams = rooted<IfcRelAssociatesMaterial>();
    s.usageOfBeams->m_RelatingMaterial = usage;

    auto typeCommon = propertySet(L"Pset_BeamCommon");
    typeCommon->m_HasProperties.push_back(
        property(L"Reference", std::make_shared<IfcIdentifier>(wide(b.section))));
    auto type = rooted<IfcBeamType>();
    type->m_Name = label(name);
    type->m_HasPropertySets.push_back(typeCommon);
    type->m_PredefinedType = std::make_shared<IfcBeamTypeEnum>(IfcBeamTypeEnum::ENUM_BEAM);
    auto typeMaterial = rooted<IfcRelAssociatesMaterial>();
    typeMaterial->m_RelatedObjects.push_back(type);
    typeMaterial->m_RelatingMaterial = s.profileSet;
    s.typeOfBeams = rooted<IfcRelDefinesByType>();
    s.typeOfBeams->m_RelatingType = type;

    // Separate from the type's set of the same name: that one hangs directly on the type, and this
    // one reaches the beams through a relation that storey() extends.
    auto common = propertySet(L"Pset_BeamCommon");
    common->m_HasProperties.push_back(property(L"LoadBearing", std::make_shared<IfcBoolean>(true)));
    common->m_HasProperties.push_back(
        property(L"Reference", std::make_shared<IfcIdentifier>(wide(b.section))));
    s.commonOfBeams = defines(common);
    // Square millimetres to square metres: 300 * 600 / 1e6 = 0.18.
    s.areaM2 = r.width * r.depth / 1e6;
    s.density = m.density;
    return s;
  }

  // Beams of one section and length share their quantity set.
  Ptr<IfcRelDefinesByProperties> quantitiesOf(Section& s, double length) {
    // Refers to the map's slot and is assigned at the end, so the next beam of this length returns
    // early with the same relation.
    auto& rel = s.quantitiesByLength[length];
    if (rel) return rel;
    auto q = rooted<IfcElementQuantity>();
    q->m_Name = label(L"Qto_BeamBaseQuantities");
    auto len = g_.add<IfcQuantityLength>();
    len->m_Name = label(L"Length");
    len->m_LengthValue = std::make_shared<IfcLengthMeasure>(length);
    q->m_Quantities.push_back(len);
    if (!s.area) {
      s.area = g_.add<IfcQuantityArea>();
      s.area->m_Name = label(L"CrossSectionArea");
      s.area->m_AreaValue = std::make_shared<IfcAreaMeasure>(s.areaM2);
    }
    q->m_Quantities.push_back(s.area);
    // The area is in square metres and the length in millimetres, hence the 1000. A 300 x 600
    // concrete beam of 6000 has 0.18 * 6000 / 1000 = 1.08 m³ and weighs 1.08 * 2500 = 2700 kg.
    const double volume = s.areaM2 * length / 1000;
    auto vol = g_.add<IfcQuantityVolume>();
    vol->m_Name = label(L"GrossVolume");
    vol->m_VolumeValue = std::make_shared<IfcVolumeMeasure>(volume);
    q->m_Quantities.push_back(vol);
    auto weight = g_.add<IfcQuantityWeight>();
    weight->m_Name = label(L"GrossWeight");
    weight->m_WeightValue = std::make_shared<IfcMassMeasure>(volume * s.density);
    q->m_Quantities.push_back(weight);
    rel = defines(q);
    return rel;
  }

  Ptr<IfcCartesianPoint> axisStart() {
    if (!axisStart_) axisStart_ = g_.point(0, 0, 0);
    return axisStart_;
  }

  // The axis line runs from the local origin along local z, the direction the solid is extruded
  // in, so its end is (0, 0, length).
  Ptr<IfcCartesianPoint> axisEnd(double length) {
    auto& p = axisEnds_[length];
    if (!p) p = g_.point(0, 0, length);
    return p;
  }

  // The type text has to name the kind of item passed in: "Vertex" with a vertex point, "Edge"
  // with an edge.
  Ptr<IfcProductDefinitionShape> topology(const wchar_t* type,
                                          const Ptr<IfcTopologicalRepresentationItem>& item) {
    auto rep = g_.add<IfcTopologyRepresentation>();
    rep->m_ContextOfItems = referenceContext_;
    rep->m_RepresentationIdentifier = label(L"Reference");
    rep->m_RepresentationType = label(type);
    rep->m_Items.push_back(item);
    auto shape = g_.add<IfcProductDefinitionShape>();
    shape->m_Representations.push_back(rep);
    return shape;
  }

  // Beam ends at one point share their node.
  const Node& node(double x, double y, double z) {
    // The lookup inserts the node before it is named, so the size used in the name counts it
    // already and the first is Node_1. Beams from (0, 0) to (6000, 0) and on to (12000, 0) at one
    // level make three nodes and share Node_2.
    Node& n = nodes_[{x, y, z}];
    if (n.connection) return n;
    n.vertex = g_.add<IfcVertexPoint>();
    n.vertex->m_VertexGeometry = g_.point(x, y, z);
    n.connection = rooted<IfcStructuralPointConnection>();
    n.connection->m_Name = label(L"Node_" + std::to_wstring(nodes_.size()));
    // Already set at this point, because analysisMember makes the placement before it asks for its
    // nodes.
    n.connection->m_ObjectPlacement = analysisPlacement_;
    n.connection->m_Representation = topology(L"Vertex", n.vertex);
    nodeList_.push_back(n.connection);
    return n;
  }

  void connect(const Ptr<IfcStructuralCurveMember>& member,
               const Ptr<IfcStructuralPointConnection>& n) {
    auto r = rooted<IfcRelConnectsStructuralMember>();
    r->m_RelatingStructuralMember = member;
    r->m_RelatedStructuralConnection = n;
  }

  // Here top is measured from the building's origin and not from the storey, because the nodes of
  // all storeys share one placement under the building.
  void analysisMember(const GridBeam& b, double top, const Ptr<IfcBeam>& beam, Section& s) {
    if (!analysisPlacement_) analysisPlacement_ = placement(buildingPlacement_, world_);
    // The nodes lie at floor level, above the middle of the section. With elevation 3500, height
    // 3500 and depth 600 they are at 7000, while the beam's axis is at 6700.
    const Node start = node(b.x1, b.y1, top), end = node(b.x2, b.y2, top);
    auto edge = g_.add<IfcEdge>();
    edge->m_EdgeStart = start.vertex;
    edge->m_EdgeEnd = end.vertex;
    auto member = rooted<IfcStructuralCurveMember>();
    member->m_Name = label(L"Beam_" + std::to_wstring(b.id));
    member->m_ObjectPlacement = analysisPlacement_;
    member->m_Representation = topology(L"Edge", edge);
    member->m_PredefinedType = std::make_shared<IfcStructuralCurveMemberTypeEnum>(
        IfcStructuralCurveMemberTypeEnum::ENUM_RIGID_JOINED_MEMBER);
    member->m_Axis = z_;
    connect(member, start.connection);
    connect(member, end.connection);
    // Links the analysis member to the physical beam it stands for.
    auto realises = rooted<IfcRelAssignsToProduct>();
    realises->m_RelatedObjects.push_back(member);
    realises->m_RelatingProduct = beam;
    // Made by the section's first member; later ones, on other storeys too, are appended to the
    // same relation.
    if (!s.materialOfMembers) {
      s.materialOfMembers = rooted<IfcRelAssociatesMaterial>();
      s.materialOfMembers->m_RelatingMaterial = s.profileSet;
    }
    s.materialOfMembers->m_RelatedObjects.push_back(member);
    memberList_.push_back(member);
  }

  void storey(const GridStorey& st) {
    // A storey at elevation 0 reuses the world axes. Others get axes with just a location, since
    // IFC takes z and x as the default directions.
    auto storeyAxes = world_;
    if (st.elevation != 0) {
      storeyAxes = g_.add<IfcAxis2Placement3D>();
      storeyAxes->m_Location = g_.point(0, 0, st.elevation);
    }
    const auto storeyPlacement = placement(buildingPlacement_, storeyAxes);
    auto storey = rooted<IfcBuildingStorey>();
    storey->m_Name = label(wide(st.name));
    storey->m_ObjectPlacement = storeyPlacement;
    storey->m_CompositionType =
        std::make_shared<IfcElementCompositionEnum>(IfcElementCompositionEnum::ENUM_ELEMENT);
    storey->m_Elevation = std::make_shared<IfcLengthMeasure>(st.elevation);
    aggregate(building_, storey);
    auto contained = rooted<IfcRelContainedInSpatialStructure>();
    contained->m_RelatingStructure = storey;
    // This property and the next are made once per storey, and the property set of each of its
    // beams refers to them.
    auto storeyName = property(L"Storey", label(wide(st.name)));
    auto floorId =
        property(L"StandardFloor", std::make_shared<IfcIdentifier>(std::to_wstring(st.floor->id)));

    // The floor's height above the storey's own origin; the storey placement adds the elevation
    // for the physical beams.
    const double top = st.floor->height;
    for (const GridBeam& b : st.floor->beams) {
      Section& s = sectionOf(b);
      const Rectangle r = s.rectangle;
      const double dx = b.x2 - b.x1, dy = b.y2 - b.y1, length = std::hypot(dx, dy);
      // Checked before the division below, which would give no usable direction for coinciding
      // ends.
      if (length == 0) throw std::runtime_error("beam " + std::to_string(b.id) + " has no length");
      const double ux = dx / length, uy = dy / length;

      auto beam = rooted<IfcBeam>();
      beam->m_Name = label(L"Beam_" + std::to_wstring(b.id));
      beam->m_Tag = std::make_shared<IfcIdentifier>(std::to_wstring(b.id));
      beam->m_PredefinedType = std::make_shared<IfcBeamTypeEnum>(IfcBeamTypeEnum::ENUM_BEAM);
      auto axes = g_.add<IfcAxis2Placement3D>();
      // The profile is centred on the beam's axis, so half the depth is taken off to bring the top
      // face to floor level: at height 3500 and depth 600 the axis is at 3200 and the section
      // spans 2900 to 3500.
      axes->m_Location = g_.point(b.x1, b.y1, top - r.depth / 2);
      axes->m_Axis = direction(ux, uy, 0);
      // Horizontal and square to the beam, so the width lies flat and the depth stands upright.
      // Local y points down with this sign, which makes no difference to a centred rectangle.
      axes->m_RefDirection = direction(uy, -ux, 0);
      beam->m_ObjectPlacement = placement(storeyPlacement, axes);

      auto solid = g_.add<IfcExtrudedAreaSolid>();
      solid->m_SweptArea = s.profile;
      // The world axes act as an identity here, placing the solid directly in the beam's own axes.
      solid->m_Position = world_;
      solid->m_ExtrudedDirection = z_;
      solid->m_Depth = std::make_shared<IfcPositiveLengthMeasure>(length);
      auto body = g_.add<IfcShapeRepresentation>();
      body->m_ContextOfItems = model3d_;
      body->m_RepresentationIdentifier = label(L"Body");
      body->m_RepresentationType = label(L"SweptSolid");
      body->m_Items.push_back(solid);
      auto styled = g_.add<IfcStyledItem>();
      styled->m_Item = solid;
      styled->m_Styles.push_back(s.style);
      auto line = g_.add<IfcPolyline>();
      line->m_Points = {axisStart(), axisEnd(length)};
      auto axis = g_.add<IfcShapeRepresentation>();
      axis->m_ContextOfItems = axisContext_;
      axis->m_RepresentationIdentifier = label(L"Axis");
      axis->m_RepresentationType = label(L"Curve3D");
      axis->m_Items.push_back(line);
      auto shape = g_.add<IfcProductDefinitionShape>();
      shape->m_Representations.push_back(body);
      shape->m_Representations.push_back(axis);
      beam->m_Representation = shape;

      // The containment relation belongs to this storey, while the next four belong to the
      // section, or to section and length, and go on collecting beams across storeys.
      contained->m_RelatedElements.push_back(beam);
      s.usageOfBeams->m_RelatedObjects.push_back(beam);
      s.typeOfBeams->m_RelatedObjects.push_back(beam);
      s.commonOfBeams->m_RelatedObjects.push_back(beam);
      quantitiesOf(s, length)->m_RelatedObjects.push_back(beam);

      // The set is the beam's own because of MemberId; its other four properties are shared
      // entities.
      auto member = propertySet(L"structifc_Member");
      member->m_HasProperties.push_back(
          property(L"MemberId", std::make_shared<IfcIdentifier>(std::to_wstring(b.id))));
      member->m_HasProperties.push_back(
          integerProperty(sectionTypes_, L"SectionType", b.sectionType));
      member->m_HasProperties.push_back(
          integerProperty(materialCodes_, L"MaterialCode", b.material));
      member->m_HasProperties.push_back(storeyName);
      member->m_HasProperties.push_back(floorId);
      defines(member)->m_RelatedObjects.push_back(beam);

      // Adds the elevation because the analysis placement ignores the storey's.
      analysisMember(b, st.elevation + top, beam, s);
    }
  }

  void analysisModel() {
    // Without members there is nothing to group, and the shared placement used below has not been
    // made.
    if (memberList_.empty()) return;
    auto analysis = rooted<IfcStructuralAnalysisModel>();
    analysis->m_Name = label(L"Structural analysis model");
    analysis->m_PredefinedType =
        std::make_shared<IfcAnalysisModelTypeEnum>(IfcAnalysisModelTypeEnum::ENUM_LOADING_3D);
    analysis->m_SharedPlacement = analysisPlacement_;
    auto group = rooted<IfcRelAssignsToGroup>();
    // Copies the node list first and appends the members after it, so the group lists the nodes
    // before the members.
    group->m_RelatedObjects = nodeList_;
    group->m_RelatedObjects.insert(group->m_RelatedObjects.end(), memberList_.begin(),
                                   memberList_.end());
    group->m_RelatingGroup = analysis;
    auto serves = rooted<IfcRelServicesBuildings>();
    serves->m_RelatingSystem = analysis;
    serves->m_RelatedBuildings.push_back(building_);
  }
};

}  // namespace

// Runs a temporary builder whose maps vanish on return. An exception from a bad beam passes
// through to the caller, and what was already added to g is not taken back.
void buildFullGraph(const GridModel& model, Graph& g) {
  FullGraph(model, g).build();
}

}  // namespace ifcpp_bench
