// Checks a whole file: required attributes, references that resolve, unique GlobalIds, the
// value ranges of the measure types and the WHERE rules of the entities the library writes.
// Types and attribute counts are checked when values are set, so every file holds only
// well-typed values; what can still go wrong is what is unset, dangling or inconsistent.

#include "ifc/validate.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/value.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/guid.hpp"
#include "ifc/step_format.hpp"

namespace structifc::ifc {

namespace {

// Whether `g` is a GlobalId: 22 characters of the IFC alphabet, the first at most 3. Such a
// text stands for its 128 bits one to one, so ids compare and hash as their characters do
// and are never decoded.
bool wellFormedGlobalId(std::string_view g) {
  if (g.size() != 22 || g[0] < '0' || g[0] > '3') return false;
#if defined(__SSE2__)
  // Two overlapping loads of 16 cover the 22; each byte is tested against the alphabet's
  // ranges at once (a byte less than a range's start wraps past its end).
  const auto ofAlphabet = [](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto inRange = [](__m128i x, char lo, char hi) {
      const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(lo));
      return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(hi - lo))), d);
    };
    // Or-ing 0x20 makes capitals small and takes no other byte into a-z.
    const __m128i letters = inRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i others =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$')));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(inRange(v, '0', '9'), letters), others));
  };
  return (ofAlphabet(g.data()) & ofAlphabet(g.data() + 6)) == 0xFFFF;
#else
  static constexpr std::string_view kAlphabet =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
  static constexpr auto kOf = [] {
    std::array<std::uint8_t, 256> t{};
    for (const char c : kAlphabet) t[static_cast<unsigned char>(c)] = 1;
    return t;
  }();
  unsigned ok = 1;
  for (const char c : g) ok &= kOf[static_cast<unsigned char>(c)];
  return ok != 0;
#endif
}

// GlobalIds seen so far, by value: an open-addressed table of the instances that hold them,
// sized once for every instance of IfcRoot (8 bytes an id, no allocation per id). A place
// holds the instance and 32 bits of the id's hash; only when those match is the instance's
// id compared, so probing stays within the table.
class GuidSet {
 public:
  explicit GuidSet(std::size_t most) {
    std::size_t cap = 16;
    while (cap < 2 * most) cap *= 2;
    table_.assign(cap, 0);
    mask_ = cap - 1;
  }
  // Time-based ids differ mostly in a few characters, and those of their clock sequence and
  // node are the same for a whole run: mix every bit into every bit, or the places collide
  // and probing turns quadratic. `g` is a well-formed id's 22 characters.
  static std::uint64_t hash(const char* g) {
    std::uint64_t w0, w1, w2;
    std::memcpy(&w0, g, 8);
    std::memcpy(&w1, g + 8, 8);
    std::memcpy(&w2, g + 14, 8);
    std::uint64_t h = w0 ^ (w1 * 0x9E3779B97F4A7C15ull) ^ (w2 * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h;
  }
  /// Starts loading the place an id of hash `h` probes first.
  void prefetch(std::uint64_t h) const { __builtin_prefetch(&table_[h & mask_], 1); }
  /// False when another instance holds the id already (`same` tells of an instance whether
  /// its id is this one).
  template <class Same>
  bool insert(std::uint64_t h, std::uint32_t instance, const Same& same) {
    const std::uint64_t tag = h & 0xFFFFFFFF00000000ull;
    for (std::size_t k = static_cast<std::size_t>(h) & mask_;; k = (k + 1) & mask_) {
      const std::uint64_t e = table_[k];
      if (e == 0) {
        table_[k] = tag | (std::uint64_t{instance} + 1);  // 0 marks an empty place
        return true;
      }
      if ((e & 0xFFFFFFFF00000000ull) == tag &&
          same(static_cast<std::uint32_t>((e & 0xFFFFFFFFull) - 1)))
        return false;
    }
  }

 private:
  std::vector<std::uint64_t> table_;
  std::size_t mask_ = 0;
};

// The schema's ids and ranges the rules use, looked up once per process: a range of a few
// instances is validated per member, so setting up must cost next to nothing.
struct FactTables;
struct Facts {
  Facts(const SchemaIndex& s, FactTables& own);
  static const Facts& of(const SchemaIndex& s);
  // Each validator starts from a copy: its tables are views of what of() keeps, so that the
  // copy is a few hundred bytes and allocates nothing.
  int root_, point_, direction_, placement3_, placement2_, placement1_, polyline_, closedProfile_,
      voidsProfile_, compositeCurve_, segment_, trimmed_, boundedCurve_, line_, offsetCurve2D_,
      conic_, indexedPolyCurve_, pointList2D_, shapeRep_, geomContext_, subContext_, extruded_,
      extrudedTapered_, revolved_, revolvedTapered_, sweptArea_, sweptDisk_, booleanResult_,
      clipping_, halfSpace_, solidModel_, csgPrimitive_, csgSolid_, tessellated_, faceSet_,
      parameterized_, derivedProfile_, rectHollow_, circleHollow_, iShape_, asymI_, uShape_,
      tShape_, lShape_, productShape_, shapeModel_, localPlacement_, product_, ownerHistory_,
      propertySet_, elementQuantity_, relAggregates_, contained_, spatialElement_, relMaterial_,
      featureSubtraction_, virtualElement_, project_, person_;
  int cShape_, zShape_, polygonalHalfSpace_, vector_, topological_, vertexPoint_, edgeCurve_,
      faceSurface_, curve_, point0_, facetedBrep_, manifoldBrep_, mappedItem_, boundingBox_,
      shellModel_, faceModel_, element_, elementType_, windowStyle_, doorStyle_, structuralMember_,
      port_, definesByProperties_;
  struct Range {
    int defined;
    double lo, hi;
    bool loOpen, hiOpen;
    const char* name;
  };
  std::span<const int> noPredefinedRule_;
  // Per entity type: whether a rule reads values of its instances through a reference (or
  // a chain of them), so that a reader checking as it goes must keep them.
  std::span<const std::uint8_t> readThroughReferences_;
  // Per entity type read through references: how many leading slots those reads reach, or 0
  // for all of them.
  std::span<const std::uint8_t> readLeading_;
  std::span<const Range> ranges_;
  std::span<const int> rangeOf_;  // per defined type, its entry in ranges_ or -1
  // What an instance checked before, and not set since, must still have checked: per entity
  // type, the rules of its that read the values of other instances (kReads* bits), and
  // which of those reads the values of its own instances feed (kFeeds* bits, the same).
  enum : std::uint8_t {
    kReadsGeometry = 1,  // points, directions, curves, placements, solids, profiles
    kReadsShapes = 2,    // a product's representation
    kReadsNames = 4,     // the names of a set's properties or quantities
    kReadsChains = 8,    // placements relative to placements, nested boolean results
  };
  static constexpr std::uint8_t kAllRules = 0xFF;
  std::span<const std::uint8_t> reads_, feeds_;
  const FactTables* tables_;
};

struct FactTables {
  std::vector<int> noPredefinedRule;
  std::vector<std::uint8_t> readThroughReferences, readLeading;
  std::vector<Facts::Range> ranges;
  std::vector<int> rangeOf;
  std::vector<std::uint8_t> reads, feeds;
};

const Facts& Facts::of(const SchemaIndex& s) {
  static FactTables tables;
  static const Facts facts(s, tables);
  return facts;
}

Facts::Facts(const SchemaIndex& s_, FactTables& own) {
  auto id = [&](const char* n) { return s_.entity(n); };
  root_ = id("IfcRoot");
  point_ = id("IfcCartesianPoint");
  direction_ = id("IfcDirection");
  placement3_ = id("IfcAxis2Placement3D");
  placement2_ = id("IfcAxis2Placement2D");
  placement1_ = id("IfcAxis1Placement");
  polyline_ = id("IfcPolyline");
  closedProfile_ = id("IfcArbitraryClosedProfileDef");
  voidsProfile_ = id("IfcArbitraryProfileDefWithVoids");
  compositeCurve_ = id("IfcCompositeCurve");
  segment_ = id("IfcCompositeCurveSegment");
  trimmed_ = id("IfcTrimmedCurve");
  boundedCurve_ = id("IfcBoundedCurve");
  line_ = id("IfcLine");
  offsetCurve2D_ = id("IfcOffsetCurve2D");
  conic_ = id("IfcConic");
  indexedPolyCurve_ = id("IfcIndexedPolyCurve");
  pointList2D_ = id("IfcCartesianPointList2D");
  shapeRep_ = id("IfcShapeRepresentation");
  geomContext_ = id("IfcGeometricRepresentationContext");
  subContext_ = id("IfcGeometricRepresentationSubContext");
  extruded_ = id("IfcExtrudedAreaSolid");
  extrudedTapered_ = id("IfcExtrudedAreaSolidTapered");
  revolved_ = id("IfcRevolvedAreaSolid");
  revolvedTapered_ = id("IfcRevolvedAreaSolidTapered");
  sweptArea_ = id("IfcSweptAreaSolid");
  sweptDisk_ = id("IfcSweptDiskSolid");
  booleanResult_ = id("IfcBooleanResult");
  clipping_ = id("IfcBooleanClippingResult");
  halfSpace_ = id("IfcHalfSpaceSolid");
  solidModel_ = id("IfcSolidModel");
  csgPrimitive_ = id("IfcCsgPrimitive3D");
  csgSolid_ = id("IfcCsgSolid");
  tessellated_ = id("IfcTessellatedItem");
  faceSet_ = id("IfcTessellatedFaceSet");
  parameterized_ = id("IfcParameterizedProfileDef");
  derivedProfile_ = id("IfcDerivedProfileDef");
  rectHollow_ = id("IfcRectangleHollowProfileDef");
  circleHollow_ = id("IfcCircleHollowProfileDef");
  iShape_ = id("IfcIShapeProfileDef");
  asymI_ = id("IfcAsymmetricIShapeProfileDef");
  uShape_ = id("IfcUShapeProfileDef");
  tShape_ = id("IfcTShapeProfileDef");
  lShape_ = id("IfcLShapeProfileDef");
  productShape_ = id("IfcProductDefinitionShape");
  shapeModel_ = id("IfcShapeModel");
  localPlacement_ = id("IfcLocalPlacement");
  product_ = id("IfcProduct");
  ownerHistory_ = id("IfcOwnerHistory");
  propertySet_ = id("IfcPropertySet");
  elementQuantity_ = id("IfcElementQuantity");
  relAggregates_ = id("IfcRelAggregates");
  definesByProperties_ = id("IfcRelDefinesByProperties");
  contained_ = id("IfcRelContainedInSpatialStructure");
  spatialElement_ = id("IfcSpatialStructureElement");
  relMaterial_ = id("IfcRelAssociatesMaterial");
  featureSubtraction_ = id("IfcFeatureElementSubtraction");
  virtualElement_ = id("IfcVirtualElement");
  project_ = id("IfcProject");
  person_ = id("IfcPerson");
  cShape_ = id("IfcCShapeProfileDef");
  zShape_ = id("IfcZShapeProfileDef");
  polygonalHalfSpace_ = id("IfcPolygonalBoundedHalfSpace");
  vector_ = id("IfcVector");
  topological_ = id("IfcTopologicalRepresentationItem");
  vertexPoint_ = id("IfcVertexPoint");
  edgeCurve_ = id("IfcEdgeCurve");
  faceSurface_ = id("IfcFaceSurface");
  curve_ = id("IfcCurve");
  point0_ = id("IfcPoint");
  facetedBrep_ = id("IfcFacetedBrep");
  manifoldBrep_ = id("IfcManifoldSolidBrep");
  mappedItem_ = id("IfcMappedItem");
  boundingBox_ = id("IfcBoundingBox");
  shellModel_ = id("IfcShellBasedSurfaceModel");
  faceModel_ = id("IfcFaceBasedSurfaceModel");
  element_ = id("IfcElement");
  elementType_ = id("IfcElementType");
  windowStyle_ = id("IfcWindowStyle");
  doorStyle_ = id("IfcDoorStyle");
  structuralMember_ = id("IfcStructuralMember");
  port_ = id("IfcPort");
  own.readThroughReferences.assign(s_.entityCount(), 0);
  for (const char* n :
       {"IfcProfileDef", "IfcDirection", "IfcCartesianPoint", "IfcAxis1Placement",
        "IfcTessellatedFaceSet", "IfcBooleanResult", "IfcLocalPlacement",
        "IfcProductRepresentation", "IfcCompositeCurveSegment", "IfcPolyline", "IfcLine",
        "IfcConic", "IfcTrimmedCurve", "IfcCompositeCurve", "IfcIndexedPolyCurve", "IfcVector",
        "IfcPropertySetDefinition", "IfcProperty", "IfcPhysicalQuantity"})
    if (const int t = id(n); t >= 0)
      for (std::size_t e = 0; e < own.readThroughReferences.size(); ++e)
        if (s_.isSubtype(static_cast<int>(e), t)) own.readThroughReferences[e] = 1;
  // Of property sets, properties and quantities only the Name is read through references
  // (by the relations' set names and the sets' property names): what follows it may go.
  own.readLeading.assign(s_.entityCount(), 0);
  for (const char* n : {"IfcPropertySetDefinition", "IfcProperty", "IfcPhysicalQuantity"})
    if (const int t = id(n); t >= 0)
      for (std::size_t e = 0; e < own.readLeading.size(); ++e)
        if (const int name = s_.attributePosition(static_cast<int>(e), "Name");
            s_.isSubtype(static_cast<int>(e), t) && name >= 0)
          own.readLeading[e] = static_cast<std::uint8_t>(name + 1);
  // Products with a PredefinedType whose schema has no CorrectPredefinedType rule.
  for (const char* n :
       {"IfcDistributionPort", "IfcDoor", "IfcExternalSpatialElement", "IfcGrid",
        "IfcOpeningElement", "IfcProjectionElement", "IfcStructuralCurveAction",
        "IfcStructuralCurveMember", "IfcStructuralCurveReaction", "IfcStructuralSurfaceAction",
        "IfcStructuralSurfaceMember", "IfcStructuralSurfaceReaction", "IfcSurfaceFeature",
        "IfcVoidingFeature", "IfcWindow"})
    own.noPredefinedRule.push_back(id(n));
  // The value ranges of the defined types (their WHERE rules).
  struct RangeDef {
    const char* name;
    double lo, hi;
    bool loOpen, hiOpen;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const RangeDef ranges[] = {
      {"IfcPositiveLengthMeasure", 0, inf, true, false},
      {"IfcPositivePlaneAngleMeasure", 0, inf, true, false},
      {"IfcPositiveRatioMeasure", 0, inf, true, false},
      {"IfcPositiveInteger", 0, inf, true, false},
      {"IfcCardinalPointReference", 0, inf, true, false},
      {"IfcHeatingValueMeasure", 0, inf, true, false},
      {"IfcNonNegativeLengthMeasure", 0, inf, false, false},
      {"IfcNormalisedRatioMeasure", 0, 1, false, false},
      {"IfcSpecularRoughness", 0, 1, false, false},
      {"IfcPHMeasure", 0, 14, false, false},
      {"IfcDimensionCount", 0, 3, true, false},
      {"IfcDayInMonthNumber", 1, 31, false, false},
      {"IfcDayInWeekNumber", 1, 7, false, false},
      {"IfcMonthInYearNumber", 1, 12, false, false},
  };
  for (const RangeDef& r : ranges) {
    const int d = s_.definedType(r.name);
    if (d >= 0) own.ranges.push_back({d, r.lo, r.hi, r.loOpen, r.hiOpen, r.name});
  }
  own.rangeOf.assign(schema::defined_types().size(), -1);
  for (std::size_t k = 0; k < own.ranges.size(); ++k)
    own.rangeOf[static_cast<std::size_t>(own.ranges[k].defined)] = static_cast<int>(k);
  // Kept in step with rules(): each branch that reads a value through a reference is
  // listed with what it reads, each type read with what it feeds.
  own.reads.assign(s_.entityCount(), 0);
  own.feeds.assign(s_.entityCount(), 0);
  const auto mark = [&](std::vector<std::uint8_t>& table, const char* n, std::uint8_t bit) {
    if (const int t = id(n); t >= 0)
      for (std::size_t e = 0; e < table.size(); ++e)
        if (s_.isSubtype(static_cast<int>(e), t)) table[e] |= bit;
  };
  for (const char* n :
       {"IfcAxis2Placement3D", "IfcAxis2Placement2D", "IfcAxis1Placement", "IfcPolyline",
        "IfcCompositeCurve", "IfcLine", "IfcPolygonalBoundedHalfSpace", "IfcShapeRepresentation",
        "IfcSweptAreaSolid", "IfcBooleanResult", "IfcGeometricRepresentationContext",
        "IfcArbitraryClosedProfileDef"})
    mark(own.reads, n, kReadsGeometry);
  mark(own.reads, "IfcProduct", kReadsShapes);
  mark(own.reads, "IfcPropertySet", kReadsNames);
  mark(own.reads, "IfcElementQuantity", kReadsNames);
  mark(own.reads, "IfcLocalPlacement", kReadsChains);
  mark(own.reads, "IfcBooleanResult", kReadsChains);
  for (const char* n : {"IfcRepresentationItem", "IfcCompositeCurveSegment", "IfcProfileDef"})
    mark(own.feeds, n, kReadsGeometry);
  mark(own.feeds, "IfcProductRepresentation", kReadsShapes);
  mark(own.feeds, "IfcProperty", kReadsNames);
  mark(own.feeds, "IfcPhysicalQuantity", kReadsNames);
  mark(own.feeds, "IfcLocalPlacement", kReadsChains);
  mark(own.feeds, "IfcBooleanResult", kReadsChains);
  reads_ = own.reads;
  feeds_ = own.feeds;
  noPredefinedRule_ = own.noPredefinedRule;
  readThroughReferences_ = own.readThroughReferences;
  readLeading_ = own.readLeading;
  ranges_ = own.ranges;
  rangeOf_ = own.rangeOf;
  tables_ = &own;
}

// The attribute names the rules read, numbered as the code is compiled: a rule's read is one
// look-up in a table per type (Validator::named_), not a search by name.
constexpr std::string_view kRuleNames[] = {
    "Axis",
    "BasisCurve",
    "BottomFlangeFilletRadius",
    "BottomFlangeThickness",
    "BottomFlangeWidth",
    "ChangeAction",
    "Closed",
    "ContextOfItems",
    "Coordinates",
    "Depth",
    "Dir",
    "DirectionRatios",
    "EndSweptArea",
    "ExtrudedDirection",
    "FamilyName",
    "FilletRadius",
    "FirstOperand",
    "FlangeThickness",
    "FlangeWidth",
    "Girth",
    "GivenName",
    "HasProperties",
    "Identification",
    "InnerCurves",
    "InnerFilletRadius",
    "InternalFilletRadius",
    "Items",
    "LastModifiedDate",
    "Location",
    "Name",
    "ObjectPlacement",
    "ObjectType",
    "Operator",
    "OuterCurve",
    "OuterFilletRadius",
    "OverallDepth",
    "OverallWidth",
    "ParentContext",
    "ParentCurve",
    "ParentProfile",
    "PlacementRelTo",
    "Pnt",
    "Points",
    "PolygonalBoundary",
    "ProfileType",
    "Quantities",
    "Radius",
    "RefDirection",
    "RelatedElements",
    "RelatedObjects",
    "RelatingObject",
    "RelatingPropertyDefinition",
    "RelativePlacement",
    "Representation",
    "RepresentationContexts",
    "RepresentationIdentifier",
    "RepresentationType",
    "Representations",
    "SecondOperand",
    "Segments",
    "SweptArea",
    "TargetView",
    "Thickness",
    "TopFlangeFilletRadius",
    "TopFlangeThickness",
    "TopFlangeWidth",
    "Transition",
    "Trim1",
    "Trim2",
    "TrueNorth",
    "UserDefinedTargetView",
    "WallThickness",
    "WebThickness",
    "Width",
    "XDim",
    "YDim",
};
constexpr std::size_t kRuleNameCount = std::size(kRuleNames);
struct Name {
  // Only a literal of the list above converts: any other name fails to compile.
  consteval Name(const char* name) : text(name), index(find(name)) {}
  const char* text;
  std::uint8_t index;

 private:
  static consteval std::uint8_t find(std::string_view name) {
    for (std::size_t k = 0; k < kRuleNameCount; ++k)
      if (kRuleNames[k] == name) return static_cast<std::uint8_t>(k);
    throw "not an attribute name the rules read";
  }
};
static_assert(kRuleNameCount < 256);

// Placements relative to placements: a building needs a handful (site, building, storey,
// element, opening); readers resolve the chain recursively.
constexpr int kMostPlacementDepth = 64;
// Boolean results nested in their operands: readers recurse through them too.
constexpr int kMostOperandDepth = 256;

std::uint32_t characters(std::string_view s) {
  return static_cast<std::uint32_t>(step::characterCount(s));
}

// Below the smallest normal double many readers' number parsers fail (underflow errors).
bool subnormal(double d) {
  return d != 0.0 && std::fabs(d) < std::numeric_limits<double>::min();
}

class Validator : private Facts {
 public:
  // `skipChains`: as below, unless a chain ran deeper than allowed while some were skipped.
  explicit Validator(const File& f, bool skipChains = true)
      : Facts(Facts::of(f.impl().schema)), m_(f.impl()), s_(m_.schema), skipChains_(skipChains) {}

  /// Runs a validator of `file`, as run(from) finds its problems.
  static std::vector<std::string> problemsOf(const File& file, std::uint32_t from) {
    Validator v(file);
    std::vector<std::string> problems = v.run(from);
    if (v.skipped_ && v.deep_) return Validator(file, false).run(from);
    return problems;
  }

  std::vector<std::string> run(std::uint32_t from = 0) {
    from_ = from;
    std::size_t roots = 0;
    if (from > 0)
      roots = m_.entities.size() - from;
    else if (root_ >= 0 && !m_.byType.empty())
      for (int t : s_.concreteDescendants(root_))
        roots += m_.byType[static_cast<std::size_t>(t)].size();
    GuidSet guids(roots);
    const Unchanged unchanged(m_, feeds_, from);
    std::size_t checkedRun = 0;
    std::size_t copy = 0;
    std::vector<char> differs;  // per offset of the copy record being walked
    // Nothing the loop calls changes these: held here, not loaded again after every call.
    const std::uint32_t end = static_cast<std::uint32_t>(m_.entities.size());
    const EntityRec* const recs = m_.entities.data();
    const RulePlan* const plans = plans_.data();
    const std::uint8_t* const reads = reads_.data();
    const std::size_t copies = m_.copies.size(), settled = settled_.size();
    // The chains of placements and boolean results checked before lead where they led then,
    // where none of them was set since: their heights are worked out where others lead into
    // them. Where no chain runs deeper than allowed, every height is the same whatever the
    // order they are worked out in; where one does, it is all done again in file order.
    const bool skipChains = skipChains_ && !(unchanged.fed & kReadsChains);
    const std::uint8_t unchangedReads = unchanged.fed | (skipChains ? 0 : kReadsChains);
    for (std::uint32_t i = from; i < end; ++i) {
      current_ = i;
      const int type = recs[i].type;
      const RulePlan& plan = plans[type];
      // An instance copied from one checked before, and the same as it down to everything
      // it refers to, passes or fails as that one did: only its GlobalId and the relations
      // naming it are its own.
      bool mirrors = false;
      if (copy < copies) {
        while (copy < copies && i >= this->end(m_.copies[copy])) ++copy;
        if (copy < copies && i >= m_.copies[copy].base) {
          const File::Impl::CopyRecord& r = m_.copies[copy];
          if (i == r.base || i == from) differs = differing(r);
          const std::uint32_t offset = i - r.base;
          mirrors = !differs[offset] && (!rare_ || !rare_->failed.contains(r.from + offset));
        }
      }
      if (i < settled && settled_[i] != kUnsettled) {
        // Checked as it was read: only what is worked out in file order is left.
        if (plan.root) queueGlobalId(i, guids);
        continue;
      }
      if (unchanged.at(i, checkedRun)) {
        // Found valid by validateRange and not set since: what it alone decides holds still.
        if (plan.root) checkedGlobalId(i, guids);
        skipped_ = skipped_ || (skipChains && (reads[type] & kReadsChains));
        if (const std::uint8_t r = reads[type] & unchangedReads) rules(i, r);
        if (plan.setNames) collectSetNames(i);
        continue;
      }
      if (!mirrors) attributes(i);
      if (plan.root) globalId(i, guids, !mirrors);
      if (!mirrors && plan.any) rules(i);
      if (plan.setNames) collectSetNames(i);
    }
    while (pendingCount_ > 0) insertPending(guids);
    inEntityOrder();
    uniquePropertySetNames();
    return std::move(problems_);
  }

  /// Keeps the values of the instances of these entity types (and their subtypes) where
  /// settle() would let them go.
  void keep(std::span<const std::string_view> types) {
    for (const std::string_view n : types) {
      const int t = s_.entity(n);
      if (t < 0) throw SchemaError("unknown entity type " + std::string(n));
      if (kept_.empty()) kept_.assign(s_.entityCount(), 0);
      for (std::size_t e = 0; e < kept_.size(); ++e)
        if (s_.isSubtype(static_cast<int>(e), t)) kept_[e] = 1;
    }
  }

  /// Thrown where a rule would read the values of an instance a reader has dropped.
  struct DroppedValues {};

  /// Checks instance `i`, just read with everything it refers to, as run() will (all but the
  /// GlobalIds' uniqueness and the chains, which run() works out in file order; a
  /// relation's property set names are collected, their repeats found at the end), for a
  /// reader that drops its values next; returns how many of its leading slots must stay
  /// (see ReadHook).
  std::uint32_t settle(std::uint32_t i) {
    const std::uint32_t all = rec(i).attr_count;
    if (isA(i, localPlacement_) || isA(i, booleanResult_)) return all;
    if (settled_.size() <= i) settled_.resize(std::max<std::size_t>(i + 1, 2 * settled_.size()));
    current_ = i;
    settling_ = readAsChecked_ = true;
    attributes(i);
    if (isA(i, root_)) globalIdForm(i, true);
    rules(i);
    if (isA(i, definesByProperties_)) collectSetNames(i);
    settling_ = false;
    if (!kept_.empty() && kept_[rec(i).type]) {
      settled_[i] = kChecked;
      return all;
    }
    if (readThroughReferences_[rec(i).type]) {
      const std::uint32_t leading = readLeading_[rec(i).type];
      settled_[i] = leading > 0 ? kLeading : kChecked;
      return leading > 0 ? leading : all;
    }
    settled_[i] = kDropped;
    return isA(i, root_) ? 1 : 0;
  }

 private:
  // The runs of instances validateRange passed, and those set since, walked in file order.
  struct Unchanged {
    // Only the runs from `from` on matter: for a range past them there is nothing to mark.
    Unchanged(const File::Impl& m, std::span<const std::uint8_t> feeds, std::uint32_t from) {
      const std::uint32_t end = m.checkedEnd();
      if (end <= from) return;
      runs = m.checked;
      // Marked, not sorted: a tower sets some hundred thousand instances after their check.
      set.assign(end, false);
      for (const std::uint32_t k : m.setAfterCheck)
        if (k < m.entities.size()) {
          fed |= feeds[m.entities[k].type];
          if (k < end) set[k] = true;
        }
    }
    // Whether instance `i` is in a run and not set since; `run` follows `i` up.
    bool at(std::uint32_t i, std::size_t& run) const {
      while (run < runs.size() && runs[run].to <= i) ++run;
      return run < runs.size() && runs[run].from <= i && !set[i];
    }
    std::span<const File::Impl::CheckedRun> runs;
    std::vector<bool> set;  // per instance before the last run's end
    std::uint8_t fed = 0;   // what the sets' instances feed
  };

  // --- copies ---------------------------------------------------------------------------
  static std::uint32_t end(const File::Impl::CopyRecord& r) { return r.base + (r.to - r.from); }

  // What every copy of one range shares: the offsets that refer, through any chain of
  // references inside the range, to an instance the copies redirect; and for each offset the
  // offsets referring to it.
  struct RangeFacts {
    std::vector<char> redirected;
    std::vector<std::uint32_t> firstReferrer;  // per offset, into `referrers`; one more at the end
    std::vector<std::uint32_t> referrers;
  };

  template <class Visit>
  void refsOf(const Slot& sl, const Visit& visit) const {
    switch (sl.kind()) {
      case SlotKind::Ref: visit(sl.ref()); break;
      case SlotKind::Typed: refsOf(m_.slots[sl.typedInner()], visit); break;
      case SlotKind::ListOf: {
        const Slot::Run run = m_.list(sl);
        for (std::uint32_t k = 0; k < run.count; ++k) refsOf(m_.slots[run.first + k], visit);
        break;
      }
      default: break;
    }
  }

  // Marks `seeds` and everything in the range referring to them, directly or not.
  static void markReferrers(const RangeFacts& f, std::vector<std::uint32_t> seeds,
                            std::vector<char>& marked) {
    std::vector<std::uint32_t> stack;
    for (const std::uint32_t k : seeds)
      if (!marked[k]) marked[k] = 1, stack.push_back(k);
    while (!stack.empty()) {
      const std::uint32_t k = stack.back();
      stack.pop_back();
      for (std::uint32_t e = f.firstReferrer[k]; e < f.firstReferrer[k + 1]; ++e)
        if (const std::uint32_t q = f.referrers[e]; !marked[q]) marked[q] = 1, stack.push_back(q);
    }
  }

  const RangeFacts& factsOf(const File::Impl::CopyRecord& r) {
    auto key = std::make_tuple(r.from, r.to, r.movedFrom);
    auto& facts = rare().facts;
    if (const auto it = facts.find(key); it != facts.end()) return it->second;
    const std::uint32_t n = r.to - r.from;
    RangeFacts f;
    f.redirected.assign(n, 0);
    f.firstReferrer.assign(n + 1, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;  // (referred, referrer)
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t k = 0; k < n; ++k) {
      const EntityRec& e = rec(r.from + k);
      for (std::uint32_t p = 0; p < e.attr_count; ++p)
        refsOf(m_.slots[e.first_slot + p], [&](std::uint32_t u) {
          if (u >= r.from && u < r.to)
            edges.emplace_back(u - r.from, k);
          else if (std::binary_search(r.movedFrom.begin(), r.movedFrom.end(), u))
            seeds.push_back(k);
        });
    }
    for (const auto& [to, from] : edges) ++f.firstReferrer[to + 1];
    for (std::uint32_t k = 0; k < n; ++k) f.firstReferrer[k + 1] += f.firstReferrer[k];
    f.referrers.resize(edges.size());
    std::vector<std::uint32_t> fill(f.firstReferrer.begin(), f.firstReferrer.end() - 1);
    for (const auto& [to, from] : edges) f.referrers[fill[to]++] = from;
    markReferrers(f, std::move(seeds), f.redirected);
    return facts.emplace(std::move(key), std::move(f)).first->second;
  }

  // Per offset of a copy record: whether the copy may differ from its original, because it
  // refers to a redirected instance or to one set since on either side (or is one).
  std::vector<char> differing(const File::Impl::CopyRecord& r) {
    const RangeFacts& f = factsOf(r);
    std::vector<char> d = f.redirected;
    markReferrers(f, r.touched, d);
    return d;
  }

  // --- access ---------------------------------------------------------------------------
  const EntityRec& rec(std::uint32_t i) const { return m_.entities[i]; }
  [[gnu::always_inline]] bool isA(std::uint32_t i, int type) const {
    return type >= 0 && s_.isSubtype(rec(i).type, type);
  }
  // Inlined: the rules read a few attributes of every instance, most of a file that was
  // built rather than read (where nothing was settled).
  [[gnu::always_inline]] const Slot& attr(std::uint32_t i, const Name name) const {
    static const Slot unset;
    if (readAsChecked_) [[unlikely]]
      return settledAttr(i, name.text);
    const EntityRec& r = rec(i);
    const std::uint8_t p = named_[std::size_t{r.type} * kRuleNameCount + name.index];
    return p == kNoPosition ? unset : m_.slots[r.first_slot + p];
  }
  // The same where the attribute's position is known already.
  [[gnu::always_inline]] const Slot& attrAt(std::uint32_t i, int position, const char* name) const {
    static const Slot unset;
    if (readAsChecked_) [[unlikely]]
      return settledAttr(i, name);
    return position < 0 ? unset
                        : m_.slots[rec(i).first_slot + static_cast<std::uint32_t>(position)];
  }
  // The same for a file checked as it is read.
  const Slot& settledAttr(std::uint32_t i, const char* name) const {
    static const Slot unset;
    // Instances of other types may not be settled yet, or dropped already.
    if ((settling_ && i != current_ && !readThroughReferences_[rec(i).type]) ||
        (i < settled_.size() && settled_[i] == kDropped))
      throw DroppedValues{};
    const int p = position(rec(i).type, name);
    if (i < settled_.size() && settled_[i] == kLeading && i != current_ &&
        p >= readLeading_[rec(i).type])
      throw DroppedValues{};
    return p < 0 ? unset : m_.slots[rec(i).first_slot + static_cast<std::uint32_t>(p)];
  }
  // Attribute positions by (type, name), remembered: the rules ask for the same few names of
  // the same few types millions of times. The names are literals, so their address is key.
  [[gnu::always_inline]] int position(int type, const char* name) const {
    const auto key = reinterpret_cast<std::uintptr_t>(name);
    PositionMemo& e =
        positions_[((key >> 3) ^ (static_cast<std::size_t>(type) * 0x9E3779B1u)) & (kMemo - 1)];
    if (e.name != name || e.type != type) e = {name, type, s_.attributePosition(type, name)};
    return e.position;
  }
  bool exists(const Slot& s) const { return !s.isUnset(); }
  bool isRef(const Slot& s) const { return s.isRef() && s.ref() < m_.entities.size(); }
  std::uint32_t ref(const Slot& s) const { return s.ref(); }
  std::uint32_t count(const Slot& s) const {
    return s.kind() == SlotKind::ListOf ? m_.list(s).count : 0;
  }
  const Slot& element(const Slot& list, std::uint32_t k) const {
    return m_.slots[m_.list(list).first + k];
  }
  double real(const Slot& s) const {
    if (s.kind() == SlotKind::Real) return s.real();
    if (s.kind() == SlotKind::Int) return static_cast<double>(m_.integer(s));
    if (s.kind() == SlotKind::Typed) return real(m_.slots[s.typedInner()]);
    return std::nan("");
  }
  std::string_view word(const Slot& s) const {
    return s.kind() == SlotKind::Enum ? s_.word(s.enumType(), s.enumWord()) : std::string_view();
  }
  std::string_view text(const Slot& s) const {
    return s.kind() == SlotKind::Text ? m_.text(s) : std::string_view();
  }

  void problem(const std::string& what) {
    problemOf_.push_back(current_);
    rare().failed.insert(current_);
    problems_.push_back("#" + std::to_string(rec(current_).id) + "=" +
                        std::string(s_.name(rec(current_).type)) + ": " + what);
  }

  // --- generic --------------------------------------------------------------------------
  // What checking one stored attribute takes, the same for every instance of a type: the
  // walk down its defined types that value() would make for each value, made once.
  struct AttributeCheck {
    const char* name;
    schema::TypeRef type;
    schema::TypeRef list;     // of a list in it, where its type is one
    schema::TypeRef element;  // of such a list
    bool optional, derived;
    bool isList;                         // its type is a list (through defined types or not)
    bool rangeFree;                      // no range on any of its defined types
    bool fixedWidth;                     // a string type of one width only
    bool plainElements;                  // a list whose elements need no check but their own form
    bool globalId;                       // an IfcRoot's GlobalId: its form settles its width
    std::int64_t lower = 0, upper = -1;  // the counts a list of it may have (-1: unbounded)
    // The forms (bits by SlotKind) a value of it may take with nothing to check but a
    // reference's bound, a real's size or a text's length: a range free attribute's plain
    // values, an optional one's unset, anything a derived one holds.
    std::uint16_t plainForms = 0;
  };
  using TypeChecks = std::vector<std::vector<AttributeCheck>>;  // per entity type

  // Built once per process, as Facts is.
  static const TypeChecks& checksOf(const Validator& v) {
    static const TypeChecks checks = v.makeChecks();
    return checks;
  }
  TypeChecks makeChecks() const {
    TypeChecks all(s_.entityCount());
    for (std::size_t e = 0; e < all.size(); ++e)
      for (const schema::Attribute& a : s_.attributes(static_cast<int>(e))) {
        AttributeCheck c{a.name,    a.type, a.type, {schema::Kind::Real, -1}, a.optional,
                         a.derived, false,  true,   fixedWidth(a.type),       false,
                         false};
        c.globalId = all[e].empty() && root_ >= 0 && s_.isSubtype(static_cast<int>(e), root_) &&
                     c.fixedWidth && s_.stringWidth(a.type.index).width == 22;
        while (c.list.kind == schema::Kind::Defined) {
          if (rangeOf_[static_cast<std::size_t>(c.list.index)] >= 0) c.rangeFree = false;
          c.list = schema::defined_types()[c.list.index].underlying;
        }
        c.isList = c.list.kind == schema::Kind::Aggregate;
        const auto bit = [](SlotKind k) { return static_cast<std::uint16_t>(1u << unsigned(k)); };
        if (c.rangeFree)
          for (const SlotKind k : {SlotKind::Bool, SlotKind::Unknown, SlotKind::Int, SlotKind::Real,
                                   SlotKind::Enum, SlotKind::Ref, SlotKind::Binary})
            c.plainForms |= bit(k);
        // A text's form and size: no longer than the narrowest width, it keeps to any.
        if (c.rangeFree && !c.globalId && !c.fixedWidth) c.plainForms |= bit(SlotKind::Text);
        if (c.optional) c.plainForms |= bit(SlotKind::Unset);
        if (c.derived) c.plainForms = 0xFFFF;
        if (c.isList) {
          c.element = schema::aggregates()[c.list.index].element;
          c.plainElements = plain(c.element);
          std::tie(c.lower, c.upper) = countBounds(c.list);
        }
        all[e].push_back(c);
      }
    return all;
  }

  // The first `most` attributes of `i`, or all of them.
  void attributes(std::uint32_t i, std::uint32_t most = UINT32_MAX) {
    const EntityRec& r = rec(i);
    const std::uint32_t n = std::min<std::uint32_t>(r.attr_count, most);
    if (n == 0) return;
    const AttributeCheck* checks = checks_[r.type].data();
    // An instance's slots lie in one chunk of the arena but where they reach into the next:
    // read through a pointer, not the chunk table.
    const std::uint32_t first = r.first_slot;
    if (((first ^ (first + n - 1)) >> SlotArena::kShift) == 0) {
      const Slot* slots = &m_.slots[first];
      attributes(i, checks, n, [slots](std::uint32_t p) { return slots[p]; });
    } else {
      attributes(i, checks, n, [this, first](std::uint32_t p) { return m_.slots[first + p]; });
    }
  }
  template <class At>
  [[gnu::always_inline]] void attributes(std::uint32_t i, const AttributeCheck* checks,
                                         std::uint32_t n, const At& at) {
    const std::size_t size = m_.entities.size();
    const std::string_view chars = m_.chars;
    const std::uint32_t narrowest = s_.narrowestWidth();
    for (std::uint32_t p = 0; p < n; ++p) {
      const Slot s = at(p);
      const SlotKind k = s.kind();
      const AttributeCheck& a = checks[p];
      // Most values need no more than one test of their form, or none.
      if ((a.plainForms >> unsigned(k)) & 1) {
        if (k == SlotKind::Ref) {
          if (s.ref() < size) continue;
        } else if (k == SlotKind::Real) {
          if (!subnormal(s.real())) continue;
        } else if (k == SlotKind::Text) {
          if (s.textSize(chars) <= narrowest) continue;
        } else {
          continue;
        }
      }
      // Lists and GlobalIds, the next most common, straight to their checks.
      if (k == SlotKind::ListOf && a.isList && !a.derived) {
        elements(a, s);
        continue;
      }
      if (k == SlotKind::Text && a.globalId && a.rangeFree && !a.derived) {
        // 22 characters of the alphabet are 22 bytes, and what globalIdForm() will ask.
        if (const std::string_view g = s.text(chars); wellFormedGlobalId(g)) {
          formedAt_ = i + 1;
          formed_ = g.data();
          continue;
        }
      }
      attribute(i, a, s, k);
    }
  }
  // The rest, and any value with a range to keep to, through value().
  [[gnu::noinline]] void attribute(std::uint32_t i, const AttributeCheck& a, const Slot s,
                                   const SlotKind k) {
    if (a.derived) return;
    switch (k) {
      case SlotKind::Unset:
        if (!a.optional) problem(std::string(a.name) + " is required but unset");
        return;
      case SlotKind::Derived:
        problem(std::string(a.name) + " is written '*' but is not derived");
        return;
      case SlotKind::Ref:
        if (s.ref() >= m_.entities.size()) {
          problem(std::string(a.name) + " refers to an instance that is not in the file");
          return;
        }
        if (a.rangeFree) return;
        break;
      case SlotKind::Real:
        if (!a.rangeFree) break;
        if (subnormal(s.real())) tinyReal(s.real(), a.name);
        return;
      case SlotKind::Text:
        if (!a.rangeFree) break;
        // 22 characters of the alphabet are 22 bytes, and what globalIdForm() will ask.
        if (a.globalId) {
          if (const std::string_view g = text(s); wellFormedGlobalId(g)) {
            formedAt_ = i + 1;
            formed_ = g.data();
            return;
          }
        }
        if (s.textSize(m_.chars) > s_.narrowestWidth() || a.fixedWidth)
          textWidth(a.type, s, a.name);
        return;
      case SlotKind::Int:
      case SlotKind::Bool:
      case SlotKind::Unknown:
      case SlotKind::Enum:
      case SlotKind::Binary:
        if (a.rangeFree) return;
        break;
      case SlotKind::ListOf:
        if (!a.isList) break;
        elements(a, s);
        return;
      case SlotKind::Typed: break;
    }
    value(a.type, s, a.name);
  }

  // A list in an attribute of a list type, as value() checks it.
  void elements(const AttributeCheck& a, const Slot s) {
    const Slot::Run run = m_.list(s);
    if (const std::int64_t n = run.count; n < a.lower || (a.upper >= 0 && n > a.upper))
      listCount(a.list, run.count, a.name);
    if (!a.plainElements) {
      for (std::uint32_t k = 0; k < run.count; ++k)
        value(a.element, m_.slots[run.first + k], a.name);
      return;
    }
    if (run.count == 0) return;
    const std::size_t size = m_.entities.size();
    const auto scan = [&](const auto& at) {
      for (std::uint32_t k = 0; k < run.count; ++k) {
        const Slot e = at(k);
        const SlotKind ek = e.kind();
        if (ek == SlotKind::Real  ? subnormal(e.real())
            : ek == SlotKind::Ref ? e.ref() >= size
                                  : e.holdsSlots())
          element(a, e, ek);
      }
    };
    // Points, direction ratios, index lists: most lie in one chunk of the arena.
    if (((run.first ^ (run.first + run.count - 1)) >> SlotArena::kShift) == 0) {
      const Slot* slots = &m_.slots[run.first];
      scan([slots](std::uint32_t k) { return slots[k]; });
    } else {
      scan([this, &run](std::uint32_t k) { return m_.slots[run.first + k]; });
    }
  }
  // An element of such a list that is not a plain real or a reference in the file.
  [[gnu::noinline]] void element(const AttributeCheck& a, const Slot e, const SlotKind ek) {
    if (ek == SlotKind::Real) {
      tinyReal(e.real(), a.name);
    } else if (ek == SlotKind::Ref) {
      // All value() would check of it, where no range or width is on the way down.
      problem(std::string(a.name) + " refers to an instance that is not in the file");
    } else {
      value(a.element, e, a.name);
    }
  }

  // The slot by value: its kind is worked out once, not again after every call.
  void value(const schema::TypeRef& t, const Slot s, const char* name) {
    const SlotKind kind = s.kind();
    if (kind == SlotKind::Ref && s.ref() >= m_.entities.size()) {
      problem(std::string(name) + " refers to an instance that is not in the file");
      return;
    }
    if (kind == SlotKind::Real && subnormal(s.real())) tinyReal(s.real(), name);
    if (kind == SlotKind::Text && (s.textSize(m_.chars) > s_.narrowestWidth() || fixedWidth(t)))
      textWidth(t, s, name);
    if (kind == SlotKind::ListOf) {
      const Slot::Run run = m_.list(s);
      schema::TypeRef list = t;  // IfcLineIndex and the like: a defined type over a list
      while (list.kind == schema::Kind::Defined)
        list = schema::defined_types()[list.index].underlying;
      const schema::TypeRef element = list.kind == schema::Kind::Aggregate
                                          ? schema::aggregates()[list.index].element
                                          : schema::TypeRef{schema::Kind::Real, -1};
      if (list.kind == schema::Kind::Aggregate) listCount(list, run.count, name);
      if (plain(element)) {
        // Points, direction ratios, index lists: nothing to check but the references.
        for (std::uint32_t k = 0; k < run.count; ++k) {
          const Slot e = m_.slots[run.first + k];
          const SlotKind ek = e.kind();
          if (ek == SlotKind::Real) {
            if (subnormal(e.real())) tinyReal(e.real(), name);
          } else if (ek == SlotKind::Ref || e.holdsSlots()) {
            value(element, e, name);
          }
        }
        return;
      }
      for (std::uint32_t k = 0; k < run.count; ++k) value(element, m_.slots[run.first + k], name);
      return;
    }
    if (kind == SlotKind::Typed) {
      // A typed value in a select: its own type's rules.
      value(schema::TypeRef{schema::Kind::Defined, static_cast<std::int16_t>(s.typedType())},
            m_.slots[s.typedInner()], name);
      return;
    }
    if (t.kind == schema::Kind::Defined) {
      const int d = t.index;
      if (const int k = rangeOf_[static_cast<std::size_t>(d)]; k >= 0) {
        const Range& r = ranges_[static_cast<std::size_t>(k)];
        const double v = real(s);
        const bool below = r.loOpen ? !(v > r.lo) : !(v >= r.lo);
        const bool above = r.hiOpen ? !(v < r.hi) : !(v <= r.hi);
        if (below || above)
          problem(std::string(name) + ": " + formatReal(v) + " is outside the range of " + r.name);
        return;
      }
      const schema::TypeRef under = schema::defined_types()[d].underlying;
      if (under.kind == schema::Kind::Defined || under.kind == schema::Kind::Aggregate)
        value(under, s, name);
    }
  }

  // How many items a list of type `list` may hold, at least and at most (-1: no bound).
  static std::pair<std::int64_t, std::int64_t> countBounds(const schema::TypeRef& list) {
    const auto& agg = schema::aggregates()[list.index];
    const bool array = agg.kind == schema::AggregateKind::Array;
    const std::int64_t lower = array ? (agg.upper >= 0 ? agg.upper - agg.lower + 1 : 0) : agg.lower;
    const std::int64_t upper = array && agg.upper >= 0 ? agg.upper - agg.lower + 1 : agg.upper;
    return {lower, upper};
  }

  // A list read from a file may hold more or fewer items than its type allows.
  void listCount(const schema::TypeRef& list, std::uint32_t count, const char* name) {
    const auto n = static_cast<std::int64_t>(count);
    const auto [lower, upper] = countBounds(list);
    if (n < lower || (upper >= 0 && n > upper))
      problem(std::string(name) + ": expected " + s_.describe(list) + ", got " + std::to_string(n) +
              (n == 1 ? " element" : " elements"));
  }

  void tinyReal(double d, const char* name) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, d).ptr;
    problem(std::string(name) + ": " + std::string(text, end) +
            " is below the smallest normal real, which other readers cannot parse");
  }

  bool fixedWidth(const schema::TypeRef& t) const {
    return t.kind == schema::Kind::Defined && s_.stringWidth(t.index).fixed;
  }

  // A string past the bound of every string, or one of another width than its type's:
  // IfcLabel and IfcIdentifier at most 255 characters, IfcGloballyUniqueId exactly 22
  // (counted as characters, not UTF-8 bytes).
  void textWidth(const schema::TypeRef& t, const Slot& s, const char* name) {
    const std::size_t bytes = s.textSize(m_.chars);
    if (bytes > kMostTextBytes) {
      problem(std::string(name) + ": a string of " + std::to_string(bytes) +
              " bytes, more than the " + std::to_string(kMostTextBytes) + " any file needs");
      return;
    }
    if (t.kind != schema::Kind::Defined) return;
    const SchemaIndex::StringWidth& w = s_.stringWidth(t.index);
    if (w.width == 0) return;
    // Without counting where the bytes tell: no more of them than the bound, or as many as a
    // fixed width, each a character of its own (a GlobalId's 22).
    const std::string_view chars = text(s);
    if (w.fixed ? chars.size() == w.width && step::ascii(chars) : chars.size() <= w.width) return;
    const std::uint32_t n = characters(chars);
    if (w.fixed ? n != w.width : n > w.width)
      problem(std::string(name) + ": " + std::to_string(n) + " characters, " +
              (w.fixed ? "where its type holds exactly " : "more than the ") +
              std::to_string(w.width) + (w.fixed ? "" : " of its type"));
  }

  // --- chains ---------------------------------------------------------------------------
  enum : std::uint16_t { kUnseen = 0, kOpen, kCycle, kDeep, kHeight0 };

  [[gnu::always_inline]] std::uint16_t& height(std::uint32_t i) {
    if (i >= from_ && !heights_.empty()) return heights_[i - from_];
    return heightSlow(i);
  }
  // Before `from_`, or the first asked of the range (which makes its table).
  std::uint16_t& heightSlow(std::uint32_t i) {
    if (i < from_) {
      // A member's range leaves itself for a few placements (its storey's chain): a short
      // list first, which allocates nothing.
      for (std::uint32_t k = 0; k < fewBefore_; ++k)
        if (heightsFew_[k].first == i) return heightsFew_[k].second;
      if (fewBefore_ < heightsFew_.size()) {
        heightsFew_[fewBefore_] = {i, kUnseen};
        return heightsFew_[fewBefore_++].second;
      }
      return rare().heightsBefore[i];
    }
    if (heights_.empty()) heights_.assign(m_.entities.size() - from_, kUnseen);
    return heights_[i - from_];
  }

  // The height of `i` in the graph `next` spans (1 for an instance leading nowhere), kCycle
  // when it leads back into itself, kDeep past `limit` (so recursion stays within it).
  template <class Next>
  std::uint16_t chain(std::uint32_t i, int level, int limit, const Next& next) {
    if (level > limit) {
      deep_ = true;
      return kDeep;
    }
    std::uint16_t* h = &height(i);
    if (*h == kOpen) return kCycle;
    if (*h != kUnseen) return *h;
    *h = kOpen;
    std::uint16_t result = kHeight0 + 1;
    next(i, [&](std::uint32_t j) {
      const std::uint16_t r = chain(j, level + 1, limit, next);
      if (r == kCycle || result == kCycle) {
        result = kCycle;
      } else if (r == kDeep || result == kDeep || r + 1 - kHeight0 > limit) {
        result = kDeep;
        deep_ = true;
      } else {
        result = std::max<std::uint16_t>(result, r + 1);
      }
    });
    h = &height(i);  // the map may have grown
    *h = result;
    return result;
  }

  void operandChain(std::uint32_t i) {
    const auto operands = [this](std::uint32_t b, const auto& visit) {
      for (const Name n : {Name("FirstOperand"), Name("SecondOperand")}) {
        const Slot& op = attr(b, n);
        if (isRef(op) && isA(ref(op), booleanResult_)) visit(ref(op));
      }
    };
    const std::uint16_t r = chain(i, 1, kMostOperandDepth, operands);
    if (r == kCycle) problem("NoOperandCycle: the operands lead back into a boolean result");
    if (r == kDeep)
      problem("OperandDepth: boolean results nested more than " +
              std::to_string(kMostOperandDepth) + " deep");
  }

  // chain() for a placement, which leads to one placement at most: a walk up the chain and
  // back, each placement taking what chain() would give it.
  std::uint16_t placementHeight(std::uint32_t i) {
    constexpr int limit = kMostPlacementDepth;
    // Where each placement walked keeps its height: no store moves what it holds.
    std::array<std::uint16_t*, kMostPlacementDepth> path;
    int opened = 0;
    std::uint16_t r = 0;  // what the last placement walked to gives; 0 when it leads nowhere
    for (std::uint32_t p = i;;) {
      if (opened + 1 > limit) {
        r = kDeep;
        deep_ = true;
        break;
      }
      std::uint16_t& h = height(p);
      if (h == kOpen) {
        r = kCycle;
        break;
      }
      if (h != kUnseen) {
        r = h;
        break;
      }
      h = kOpen;
      path[static_cast<std::size_t>(opened++)] = &h;
      const Slot& rel = attr(p, "PlacementRelTo");
      if (!(isRef(rel) && isA(ref(rel), localPlacement_))) break;
      p = ref(rel);
    }
    while (opened > 0) {
      std::uint16_t& h = *path[static_cast<std::size_t>(--opened)];
      if (r == 0)
        r = kHeight0 + 1;
      else if (r != kCycle)
        r = r == kDeep || r + 1 - kHeight0 > limit ? std::uint16_t{kDeep}
                                                   : static_cast<std::uint16_t>(r + 1);
      deep_ = deep_ || r == kDeep;
      h = r;
    }
    return r;
  }

  void placementChain(std::uint32_t i) {
    const std::uint16_t r = placementHeight(i);
    if (r == kCycle) problem("NoPlacementCycle: PlacementRelTo leads back into a placement");
    if (r == kDeep)
      problem("PlacementDepth: more than " + std::to_string(kMostPlacementDepth) +
              " placements relative to each other");
  }

  // Whether values of type `t` have no range to keep to anywhere down their defined types.
  bool plain(schema::TypeRef t) const {
    while (t.kind == schema::Kind::Defined) {
      if (rangeOf_[static_cast<std::size_t>(t.index)] >= 0) return false;
      if (s_.stringWidth(t.index).width > 0) return false;
      t = schema::defined_types()[t.index].underlying;
    }
    return t.kind != schema::Kind::Aggregate;
  }

  // A well-formed id waits in a short queue while its place in the table loads: inserting
  // at once would stall on a cache miss for nearly every id of a large file.
  // `widthChecked`: its attributes were checked, a GlobalId of other than 22 characters
  // among them.
  void globalId(std::uint32_t i, GuidSet& seen, bool widthChecked) {
    if (formedAt_ == i + 1) return queue(i, formed_, seen);
    if (const char* g = globalIdForm(i, widthChecked)) queue(i, g, seen);
  }
  // The same for an instance checked before whose GlobalId may have been given since: its
  // check as an attribute (a width) comes first, as in attributes().
  void checkedGlobalId(std::uint32_t i, GuidSet& seen) {
    const Slot& s = m_.slots[rec(i).first_slot];
    if (s.kind() == SlotKind::Text)
      if (const std::string_view g = text(s); wellFormedGlobalId(g))
        return queue(i, g.data(), seen);
    attributes(i, 1);
    globalId(i, seen, true);
  }
  // The same for an instance whose GlobalId's form was checked before.
  void queueGlobalId(std::uint32_t i, GuidSet& seen) {
    const Slot& s = m_.slots[rec(i).first_slot];
    if (s.kind() != SlotKind::Text) return;
    if (const std::string_view g = text(s); wellFormedGlobalId(g)) queue(i, g.data(), seen);
  }
  // The 22 characters of the GlobalId of `i`; null (and a problem said) when it is malformed.
  const char* globalIdForm(std::uint32_t i, bool widthChecked) {
    const Slot& s = m_.slots[rec(i).first_slot];
    if (s.kind() != SlotKind::Text) return nullptr;  // reported as required
    const std::string_view g = text(s);
    // attributes() found it well formed just now.
    if (formedAt_ == i + 1 || wellFormedGlobalId(g)) return g.data();
    if (!(widthChecked && characters(g) != 22))
      problem("GlobalId '" + std::string(g) +
              "' is not an IFC GlobalId: 22 characters of 0-9, A-Z, a-z, _ and $, the first 0 "
              "to 3");
    return nullptr;
  }
  void queue(std::uint32_t i, const char* g, GuidSet& seen) {
    if (pendingCount_ == kAhead) insertPending(seen);
    const std::uint64_t h = GuidSet::hash(g);
    seen.prefetch(h);
    pending_[(pendingFirst_ + pendingCount_++) % kAhead] = {g, h, i};
  }

  void insertPending(GuidSet& seen) {
    const PendingId p = pending_[pendingFirst_];
    pendingFirst_ = (pendingFirst_ + 1) % kAhead;
    --pendingCount_;
    const auto same = [&](std::uint32_t other) {
      return std::memcmp(text(m_.slots[rec(other).first_slot]).data(), p.id, 22) == 0;
    };
    if (seen.insert(p.hash, p.instance, same)) return;
    const std::uint32_t was = current_;
    current_ = p.instance;
    problem("GlobalId '" + std::string(text(m_.slots[rec(p.instance).first_slot])) +
            "' is used by another instance");
    current_ = was;
  }

  // The queue reports a used id a few instances late: problems go back into the order of the
  // instances they name, each instance's own in the order they were found.
  void inEntityOrder() {
    if (std::is_sorted(problemOf_.begin(), problemOf_.end())) return;
    std::vector<std::size_t> order(problems_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return problemOf_[a] < problemOf_[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    for (const std::size_t k : order) sorted.push_back(std::move(problems_[k]));
    problems_ = std::move(sorted);
  }

  // --- dimensions -----------------------------------------------------------------------
  // Which of dim()'s ways an instance's type takes, and the attribute it reads there.
  enum DimRule : std::uint8_t {
    kDimNone,
    kDim2,
    kDim3,
    kDimCount,
    kDimOf,
    kDimOfFirst,
    kDimIndexed
  };
  // Points and directions, which most rules ask of, inline; the rest through dimOf().
  [[gnu::always_inline]] int dim(std::uint32_t i) const {
    const RulePlan& p = plans_[rec(i).type];
    if (p.dim == kDimCount) return static_cast<int>(count(attrAt(i, p.dimAt, p.dimName)));
    return dimOf(i, 0);
  }
  int dimOf(std::uint32_t i, int depth) const {
    if (depth > 32) return 0;
    const RulePlan& p = plans_[rec(i).type];
    switch (p.dim) {
      case kDimNone: return 0;
      case kDim2: return 2;
      case kDim3: return 3;
      case kDimCount: return static_cast<int>(count(attrAt(i, p.dimAt, p.dimName)));
      case kDimOf: {
        const Slot& a = attrAt(i, p.dimAt, p.dimName);
        return isRef(a) ? dimOf(ref(a), depth + 1) : 0;
      }
      case kDimOfFirst: {
        const Slot& l = attrAt(i, p.dimAt, p.dimName);
        return count(l) && isRef(element(l, 0)) ? dimOf(ref(element(l, 0)), depth + 1) : 0;
      }
      case kDimIndexed: {
        const Slot& a = attrAt(i, p.dimAt, p.dimName);
        return isRef(a) ? (isA(ref(a), pointList2D_) ? 2 : 3) : 0;
      }
    }
    return 0;
  }

  // --- WHERE rules ----------------------------------------------------------------------
  // Which of the rules below apply to the instances of a type, worked out once per type: the
  // tests of an instance's own type were a chain of some thirty, taken for every instance.
  enum Branch : std::uint8_t {
    kNoBranch,
    kDirection,
    kPoint,
    kPlacement3,
    kPlacement2,
    kPlacement1,
    kPolyline,
    kCompositeCurve,
    kLine,
    kPolygonalHalfSpace,
    kSegment,
    kTrimmed,
    kShapeRep,
    kSweptArea,
    kBooleanResult,
    kProductShape,
    kLocalPlacement,
    kOwnerHistory,
    kGeomContext,
    kPropertySet,
    kElementQuantity,
    kPerson,
  };
  enum Relation : std::uint8_t { kNoRelation, kAggregates, kContained, kMaterial, kProject };
  struct RulePlan {
    Branch branch = kNoBranch;
    Relation relation = kNoRelation;
    bool parameterized = false, closedProfile = false, product = false, subContext = false;
    int predefined = -1;  // the PredefinedType's position, where CorrectPredefinedType holds
    // What the rules ask of the instances others refer to: an opening or virtual element,
    // what may be given a material, a topological item a shape may not hold.
    bool voidElement = false, takesMaterial = false, foreignTopology = false;
    DimRule dim = kDimNone;
    int dimAt = -1;                 // the position of the attribute dim() reads
    const char* dimName = nullptr;  // and its name
    // What run() asks of every instance: a GlobalId to check, set names to collect, any
    // rule of rules() at all (most instances of a built file have none).
    bool root = false, setNames = false, any = false;
  };
  static const std::vector<RulePlan>& plansOf(const Validator& v) {
    static const std::vector<RulePlan> plans = v.makePlans();
    return plans;
  }
  std::vector<RulePlan> makePlans() const {
    std::vector<RulePlan> plans(s_.entityCount());
    for (std::size_t e = 0; e < plans.size(); ++e) {
      const int type = static_cast<int>(e);
      const auto is = [&](int t) { return t >= 0 && s_.isSubtype(type, t); };
      RulePlan& p = plans[e];
      // In the order the branches are tried: the first that holds is the one taken.
      const std::pair<int, Branch> branches[] = {
          {direction_, kDirection},
          {point_, kPoint},
          {placement3_, kPlacement3},
          {placement2_, kPlacement2},
          {placement1_, kPlacement1},
          {polyline_, kPolyline},
          {compositeCurve_, kCompositeCurve},
          {line_, kLine},
          {polygonalHalfSpace_, kPolygonalHalfSpace},
          {segment_, kSegment},
          {trimmed_, kTrimmed},
          {shapeRep_, kShapeRep},
          {sweptArea_, kSweptArea},
          {booleanResult_, kBooleanResult},
          {productShape_, kProductShape},
          {localPlacement_, kLocalPlacement},
          {ownerHistory_, kOwnerHistory},
          {geomContext_, kGeomContext},
          {propertySet_, kPropertySet},
          {elementQuantity_, kElementQuantity},
          {person_, kPerson},
      };
      for (const auto& [t, branch] : branches)
        if (is(t)) {
          p.branch = branch;
          break;
        }
      const std::pair<int, Relation> relations[] = {
          {relAggregates_, kAggregates},
          {contained_, kContained},
          {relMaterial_, kMaterial},
          {project_, kProject},
      };
      for (const auto& [t, relation] : relations)
        if (is(t)) {
          p.relation = relation;
          break;
        }
      p.parameterized = is(parameterized_);
      p.closedProfile = is(closedProfile_);
      p.product = is(product_);
      p.subContext = is(subContext_);
      p.voidElement = is(featureSubtraction_) || is(virtualElement_);
      p.takesMaterial = is(element_) || is(elementType_) || is(windowStyle_) || is(doorStyle_) ||
                        is(structuralMember_) || is(port_);
      p.foreignTopology =
          is(topological_) && !is(vertexPoint_) && !is(edgeCurve_) && !is(faceSurface_);
      // Points and directions count their values, curves and vectors ask what they are made
      // of; the first kind that holds is the one taken.
      const std::tuple<int, DimRule, const char*> dims[] = {
          {point_, kDimCount, "Coordinates"},
          {direction_, kDimCount, "DirectionRatios"},
          {placement3_, kDim3, nullptr},
          {placement1_, kDim3, nullptr},
          {placement2_, kDim2, nullptr},
          {polyline_, kDimOfFirst, "Points"},
          {line_, kDimOf, "Pnt"},
          {conic_, kDimOf, "Position"},
          {trimmed_, kDimOf, "BasisCurve"},
          {segment_, kDimOf, "ParentCurve"},
          {compositeCurve_, kDimOfFirst, "Segments"},
          {indexedPolyCurve_, kDimIndexed, "Points"},
          {vector_, kDimOf, "Orientation"},
          {solidModel_, kDim3, nullptr},
          {halfSpace_, kDim3, nullptr},
          {booleanResult_, kDim3, nullptr},
          {csgPrimitive_, kDim3, nullptr},
          {faceSet_, kDim3, nullptr},
      };
      for (const auto& [t, rule, name] : dims)
        if (is(t)) {
          p.dim = rule;
          p.dimName = name;
          p.dimAt = name ? s_.attributePosition(type, name) : -1;
          break;
        }
      const int pt = s_.attributePosition(type, "PredefinedType");
      bool exempt = false;
      for (const int t : noPredefinedRule_) exempt = exempt || is(t);
      if (pt >= 0 && p.product && !exempt) p.predefined = pt;
      p.root = is(root_);
      p.setNames = is(definesByProperties_);
      p.any = p.branch != kNoBranch || p.relation != kNoRelation || p.parameterized ||
              p.closedProfile || p.product || p.predefined >= 0;
    }
    return plans;
  }

  // `only`: the rules reading these (kReads* bits) alone, for an instance whose others held
  // when it was checked before; all of them by default.
  void rules(std::uint32_t i, std::uint8_t only = kAllRules) {
    const RulePlan& plan = plans_[rec(i).type];
    const bool all = only == kAllRules, geometry = only & kReadsGeometry;
    switch (plan.branch) {
      case kNoBranch: break;
      case kDirection: {
        if (!all) break;
        const Slot& r = attr(i, "DirectionRatios");
        bool nonZero = false;
        for (std::uint32_t k = 0; k < count(r); ++k)
          nonZero = nonZero || real(element(r, k)) != 0.0;
        if (!nonZero) problem("MagnitudeGreaterZero: every direction ratio is zero");
        break;
      }
      case kPoint:
        if (all && count(attr(i, "Coordinates")) < 2)
          problem("CP2Dor3D: a point needs 2 or 3 coordinates");
        break;
      case kPlacement3:
        if (geometry) placement3(i);
        break;
      case kPlacement2: {
        if (!geometry) break;
        const Slot& loc = attr(i, "Location");
        if (isRef(loc) && dim(ref(loc)) != 2) problem("LocationIs2D: Location is not 2-D");
        const Slot& rd = attr(i, "RefDirection");
        if (isRef(rd) && dim(ref(rd)) != 2) problem("RefDirIs2D: RefDirection is not 2-D");
        break;
      }
      case kPlacement1: {
        if (!geometry) break;
        const Slot& loc = attr(i, "Location");
        if (isRef(loc) && dim(ref(loc)) != 3) problem("LocationIs3D: Location is not 3-D");
        const Slot& ax = attr(i, "Axis");
        if (isRef(ax) && dim(ref(ax)) != 3) problem("AxisIs3D: Axis is not 3-D");
        break;
      }
      case kPolyline: {
        if (!geometry) break;
        const Slot& pts = attr(i, "Points");
        const int d = dim(i);
        for (std::uint32_t k = 0; k < count(pts); ++k)
          if (isRef(element(pts, k)) && dim(ref(element(pts, k))) != d) {
            problem("SameDim: the points of a polyline differ in dimension");
            break;
          }
        break;
      }
      case kCompositeCurve:
        if (geometry) compositeCurve(i);
        break;
      case kLine: {
        if (!geometry) break;
        const Slot& pnt = attr(i, "Pnt");
        const Slot& dir = attr(i, "Dir");
        if (isRef(pnt) && isRef(dir) && dim(ref(pnt)) != dim(ref(dir)))
          problem("SameDim: Dir and Pnt differ in dimension");
        break;
      }
      case kPolygonalHalfSpace: {
        if (!geometry) break;
        const Slot& b = attr(i, "PolygonalBoundary");
        if (isRef(b)) {
          if (dim(ref(b)) != 2) problem("BoundaryDim: PolygonalBoundary is not 2-D");
          if (!isA(ref(b), polyline_) && !isA(ref(b), compositeCurve_))
            problem("BoundaryType: PolygonalBoundary is neither a polyline nor a composite curve");
        }
        break;
      }
      case kSegment: {
        if (!all) break;
        const Slot& pc = attr(i, "ParentCurve");
        if (isRef(pc) && !isA(ref(pc), boundedCurve_))
          problem("ParentIsBoundedCurve: ParentCurve is not a bounded curve");
        break;
      }
      case kTrimmed:
        if (all) trimmedCurve(i);
        break;
      case kShapeRep:
        if (geometry) shapeRepresentation(i);
        break;
      case kSweptArea:
        if (geometry) sweptArea(i);
        break;
      case kBooleanResult:
        if (geometry) booleanResult(i);
        if (only & kReadsChains) operandChain(i);
        break;
      case kProductShape: {
        if (!all) break;
        const Slot& reps = attr(i, "Representations");
        for (std::uint32_t k = 0; k < count(reps); ++k)
          if (isRef(element(reps, k)) && !isA(ref(element(reps, k)), shapeModel_))
            problem("OnlyShapeModel: a representation is not a shape model");
        break;
      }
      case kLocalPlacement: {
        if (!(only & kReadsChains)) break;
        placementChain(i);
        const Slot& rel = attr(i, "PlacementRelTo");
        const Slot& rp = attr(i, "RelativePlacement");
        if (isRef(rel) && isRef(rp) && isA(ref(rel), localPlacement_) &&
            isA(ref(rp), placement3_)) {
          const Slot& parent = attr(ref(rel), "RelativePlacement");
          if (isRef(parent) && dim(ref(parent)) != 3)
            problem("WR21: a 3-D placement relative to a 2-D one");
        }
        break;
      }
      case kOwnerHistory: {
        if (!all) break;
        const Slot& ca = attr(i, "ChangeAction");
        if (!exists(attr(i, "LastModifiedDate")) && exists(ca) && word(ca) != "NOTDEFINED" &&
            word(ca) != "NOCHANGE")
          problem("CorrectChangeAction: ChangeAction " + std::string(word(ca)) +
                  " needs a LastModifiedDate");
        break;
      }
      case kGeomContext: {
        if (!geometry) break;
        const Slot& tn = attr(i, "TrueNorth");
        if (isRef(tn) && dim(ref(tn)) != 2) problem("North2D: TrueNorth is not 2-D");
        if (plan.subContext) {
          const Slot& parent = attr(i, "ParentContext");
          if (isRef(parent) && isA(ref(parent), subContext_))
            problem("ParentNoSub: the parent context is itself a sub-context");
          if (word(attr(i, "TargetView")) == "USERDEFINED" &&
              !exists(attr(i, "UserDefinedTargetView")))
            problem("UserTargetProvided: TargetView USERDEFINED without UserDefinedTargetView");
        }
        break;
      }
      case kPropertySet:
        if (all && !exists(attr(i, "Name"))) problem("ExistsName: no Name");
        if (only & kReadsNames) uniqueNames(i, "HasProperties");
        break;
      case kElementQuantity:
        if (only & kReadsNames) uniqueNames(i, "Quantities");
        break;
      case kPerson:
        if (all && !exists(attr(i, "Identification")) && !exists(attr(i, "FamilyName")) &&
            !exists(attr(i, "GivenName")))
          problem("IdentifiablePerson: no Identification, FamilyName or GivenName");
        break;
    }
    if (!all) {
      if (plan.closedProfile && geometry) closedProfile(i);
      if (plan.product && (only & kReadsShapes)) shapeNeedsPlacement(i);
      return;
    }
    if (plan.parameterized) profileRules(i);
    if (plan.closedProfile) closedProfile(i);
    if (plan.product) shapeNeedsPlacement(i);
    if (plan.predefined >= 0) {
      const Slot& p = m_.slots[rec(i).first_slot + static_cast<std::uint32_t>(plan.predefined)];
      if (word(p) == "USERDEFINED" && !exists(attr(i, "ObjectType")))
        problem("CorrectPredefinedType: PredefinedType USERDEFINED without ObjectType");
    }
    switch (plan.relation) {
      case kNoRelation: break;
      case kAggregates: {
        const Slot& whole = attr(i, "RelatingObject");
        const Slot& parts = attr(i, "RelatedObjects");
        for (std::uint32_t k = 0; k < count(parts); ++k)
          if (isRef(whole) && isRef(element(parts, k)) && ref(element(parts, k)) == ref(whole))
            problem("NoSelfReference: an object aggregates itself");
        for (std::uint32_t k = 0; k < count(parts); ++k)
          if (isRef(element(parts, k)) && isA(ref(element(parts, k)), project_))
            problem("NoDecomposition: the project is a part of another object");
        break;
      }
      case kContained: {
        const Slot& els = attr(i, "RelatedElements");
        for (std::uint32_t k = 0; k < count(els); ++k)
          if (isRef(element(els, k)) && isA(ref(element(els, k)), spatialElement_))
            problem("WR31: a spatial structure element is contained as an element");
        break;
      }
      case kMaterial: {
        const Slot& objs = attr(i, "RelatedObjects");
        for (std::uint32_t k = 0; k < count(objs); ++k)
          if (isRef(element(objs, k)) && plans_[rec(ref(element(objs, k))).type].voidElement)
            problem("NoVoidElement: a material is associated with an opening or virtual element");
        for (std::uint32_t k = 0; k < count(objs); ++k) {
          if (!isRef(element(objs, k))) continue;
          const std::uint32_t o = ref(element(objs, k));
          if (!plans_[rec(o).type].takesMaterial)
            problem("AllowedElements: a material is associated with a " +
                    std::string(s_.name(rec(o).type)));
        }
        break;
      }
      case kProject: {
        if (!exists(attr(i, "Name"))) problem("HasName: a project needs a Name");
        const Slot& ctx = attr(i, "RepresentationContexts");
        for (std::uint32_t k = 0; k < count(ctx); ++k)
          if (isRef(element(ctx, k)) && isA(ref(element(ctx, k)), subContext_))
            problem("CorrectContext: a sub-context among the project's contexts");
        break;
      }
    }
  }

  void closedProfile(std::uint32_t i) {
    const Slot& oc = attr(i, "OuterCurve");
    if (isRef(oc)) {
      if (dim(ref(oc)) != 2) problem("WR1: OuterCurve is not 2-D");
      if (isA(ref(oc), line_)) problem("WR2: OuterCurve is an IfcLine");
      if (isA(ref(oc), offsetCurve2D_)) problem("WR3: OuterCurve is an IfcOffsetCurve2D");
    }
    if (isA(i, voidsProfile_)) {
      if (word(attr(i, "ProfileType")) != "AREA") problem("WR1: ProfileType must be AREA");
      const Slot& inner = attr(i, "InnerCurves");
      for (std::uint32_t k = 0; k < count(inner); ++k)
        if (isRef(element(inner, k)) && dim(ref(element(inner, k))) != 2)
          problem("WR2: an inner curve is not 2-D");
      for (std::uint32_t k = 0; k < count(inner); ++k)
        if (isRef(element(inner, k)) && isA(ref(element(inner, k)), line_))
          problem("WR3: an inner curve is an IfcLine");
    }
  }

  // PlacementForShapeRepresentation.
  void shapeNeedsPlacement(std::uint32_t i) {
    const Slot& rep = attr(i, "Representation");
    if (isRef(rep) && !exists(attr(i, "ObjectPlacement"))) {
      const Slot& reps = attr(ref(rep), "Representations");
      for (std::uint32_t k = 0; k < count(reps); ++k)
        if (isRef(element(reps, k)) && isA(ref(element(reps, k)), shapeRep_)) {
          problem("PlacementForShapeRepresentation: a shape without an ObjectPlacement");
          break;
        }
    }
  }

  void placement3(std::uint32_t i) {
    const Slot& loc = attr(i, "Location");
    const Slot& ax = attr(i, "Axis");
    const Slot& rd = attr(i, "RefDirection");
    if (isRef(loc) && dim(ref(loc)) != 3) problem("LocationIs3D: Location is not 3-D");
    const int axDim = isRef(ax) ? dim(ref(ax)) : 0, rdDim = isRef(rd) ? dim(ref(rd)) : 0;
    if (isRef(ax) && axDim != 3) problem("AxisIs3D: Axis is not 3-D");
    if (isRef(rd) && rdDim != 3) problem("RefDirIs3D: RefDirection is not 3-D");
    if (exists(ax) != exists(rd))
      problem("AxisAndRefDirProvision: Axis and RefDirection must be given together");
    if (axDim == 3 && rdDim == 3) {
      const Slot& a = attr(ref(ax), "DirectionRatios");
      const Slot& r = attr(ref(rd), "DirectionRatios");
      const double ax0 = real(element(a, 0)), ax1 = real(element(a, 1)), ax2 = real(element(a, 2));
      const double r0 = real(element(r, 0)), r1 = real(element(r, 1)), r2 = real(element(r, 2));
      const double cx = ax1 * r2 - ax2 * r1, cy = ax2 * r0 - ax0 * r2, cz = ax0 * r1 - ax1 * r0;
      if (!(std::sqrt(cx * cx + cy * cy + cz * cz) > 0.0))
        problem("AxisToRefDirPosition: Axis and RefDirection are parallel");
    }
  }

  void compositeCurve(std::uint32_t i) {
    const Slot& segs = attr(i, "Segments");
    const std::uint32_t n = count(segs);
    if (n == 0) return;
    std::uint32_t discontinuous = 0;
    bool closed = false;
    const int d = dim(i);
    for (std::uint32_t k = 0; k < n; ++k) {
      if (!isRef(element(segs, k))) continue;
      const std::uint32_t seg = ref(element(segs, k));
      const std::string_view t = word(attr(seg, "Transition"));
      if (t == "DISCONTINUOUS") ++discontinuous;
      if (k == n - 1) closed = t != "DISCONTINUOUS";
      if (dim(seg) != d) problem("SameDim: the segments differ in dimension");
    }
    if (!((closed && discontinuous == 0) || (!closed && discontinuous == 1)))
      problem(
          "CurveContinuous: a closed curve must have no discontinuous segment, an open one exactly "
          "one");
  }

  void trimmedCurve(std::uint32_t i) {
    for (const Name name : {Name("Trim1"), Name("Trim2")}) {
      const Slot& t = attr(i, name);
      if (count(t) == 2) {
        const Slot& a = element(t, 0);
        const Slot& b = element(t, 1);
        const bool sameKind = a.kind() == b.kind() &&
                              (a.kind() != SlotKind::Typed || a.typedType() == b.typedType()) &&
                              (a.kind() != SlotKind::Ref ||
                               (isRef(a) && isRef(b) && rec(ref(a)).type == rec(ref(b)).type));
        if (sameKind)
          problem(std::string(name.text) +
                  "ValuesConsistent: both trimming values are of one type");
      }
    }
    const Slot& basis = attr(i, "BasisCurve");
    if (isRef(basis) && isA(ref(basis), boundedCurve_))
      problem("NoTrimOfBoundedCurves: BasisCurve is a bounded curve");
  }

  void shapeRepresentation(std::uint32_t i) {
    const Slot& ctx = attr(i, "ContextOfItems");
    if (isRef(ctx) && !isA(ref(ctx), geomContext_))
      problem("CorrectContext: ContextOfItems is not a geometric representation context");
    if (!exists(attr(i, "RepresentationType")))
      problem("HasRepresentationType: no RepresentationType");
    if (!exists(attr(i, "RepresentationIdentifier")))
      problem("HasRepresentationIdentifier: no RepresentationIdentifier");
    const std::string_view type = text(attr(i, "RepresentationType"));
    const Slot& items = attr(i, "Items");
    auto all = [&](auto pred) {
      for (std::uint32_t k = 0; k < count(items); ++k)
        if (isRef(element(items, k)) && !pred(ref(element(items, k)))) return false;
      return true;
    };
    for (std::uint32_t k = 0; k < count(items); ++k) {
      if (!isRef(element(items, k))) continue;
      const std::uint32_t t = ref(element(items, k));
      if (plans_[rec(t).type].foreignTopology)
        problem(
            "NoTopologicalItem: a topological item other than a vertex point, edge curve or face "
            "surface");
    }
    bool ok = true;
    if (type == "Point")
      ok = all([&](std::uint32_t t) { return isA(t, point0_); });
    else if (type == "Curve")
      ok = all([&](std::uint32_t t) { return isA(t, curve_); });
    else if (type == "Curve2D" || type == "Curve3D") {
      // A curve of a kind whose dimension is not worked out here passes.
      const int want = type == "Curve2D" ? 2 : 3;
      ok = all([&](std::uint32_t t) { return isA(t, curve_) && (dim(t) == 0 || dim(t) == want); });
    } else if (type == "Brep")
      ok = all([&](std::uint32_t t) { return isA(t, facetedBrep_); });
    else if (type == "AdvancedBrep")
      ok = all([&](std::uint32_t t) { return isA(t, manifoldBrep_); });
    else if (type == "MappedRepresentation")
      ok = all([&](std::uint32_t t) { return isA(t, mappedItem_); });
    else if (type == "BoundingBox")
      ok = count(items) <= 1 && all([&](std::uint32_t t) { return isA(t, boundingBox_); });
    else if (type == "SurfaceModel" || type == "SurfaceOrSolidModel")
      ok = all([&](std::uint32_t t) {
        return isA(t, tessellated_) || isA(t, shellModel_) || isA(t, faceModel_) ||
               (type == "SurfaceOrSolidModel" && isA(t, solidModel_));
      });
    else if (type == "SweptSolid")
      ok = all([&](std::uint32_t t) {
        return (isA(t, extruded_) || isA(t, revolved_)) && !isA(t, extrudedTapered_) &&
               !isA(t, revolvedTapered_);
      });
    else if (type == "AdvancedSweptSolid")
      ok = all([&](std::uint32_t t) { return isA(t, sweptArea_) || isA(t, sweptDisk_); });
    else if (type == "Clipping")
      ok = all([&](std::uint32_t t) { return isA(t, clipping_) || isA(t, csgSolid_); });
    else if (type == "CSG")
      ok = all([&](std::uint32_t t) {
        return isA(t, booleanResult_) || isA(t, csgPrimitive_) || isA(t, csgSolid_);
      });
    else if (type == "SolidModel")
      ok = all([&](std::uint32_t t) { return isA(t, solidModel_); });
    else if (type == "Tessellation")
      ok = all([&](std::uint32_t t) { return isA(t, tessellated_); });
    if (!ok)
      problem("CorrectItemsForType: an item does not fit the representation type '" +
              std::string(type) + "'");
  }

  void sweptArea(std::uint32_t i) {
    const Slot& area = attr(i, "SweptArea");
    if (isRef(area) && word(attr(ref(area), "ProfileType")) != "AREA")
      problem("SweptAreaType: the swept profile's ProfileType is not AREA");
    if (isA(i, extruded_)) {
      const Slot& d = attr(i, "ExtrudedDirection");
      if (isRef(d) && count(attr(ref(d), "DirectionRatios")) == 3 &&
          real(element(attr(ref(d), "DirectionRatios"), 2)) == 0.0)
        problem("ValidExtrusionDirection: ExtrudedDirection is square to the profile's normal");
      if (isA(i, extrudedTapered_)) taperedProfiles(i);
    } else if (isA(i, revolved_)) {
      const Slot& ax = attr(i, "Axis");
      if (isRef(ax)) {
        const Slot& loc = attr(ref(ax), "Location");
        if (isRef(loc)) {
          const Slot& c = attr(ref(loc), "Coordinates");
          if (count(c) < 3 || real(element(c, 2)) != 0.0)
            problem("AxisStartInXY: the revolution axis does not start in the x-y plane");
        }
        // An unset Axis of the axis placement means (0, 0, 1): out of the x-y plane.
        const Slot& dir = attr(ref(ax), "Axis");
        const bool inPlane = isRef(dir) && count(attr(ref(dir), "DirectionRatios")) == 3 &&
                             real(element(attr(ref(dir), "DirectionRatios"), 2)) == 0.0;
        if (!inPlane && (!isRef(dir) || count(attr(ref(dir), "DirectionRatios")) == 3))
          problem("AxisDirectionInXY: the revolution axis does not lie in the x-y plane");
      }
      if (isA(i, revolvedTapered_)) taperedProfiles(i);
    }
  }

  void taperedProfiles(std::uint32_t i) {
    const Slot& area = attr(i, "SweptArea");
    const Slot& end = attr(i, "EndSweptArea");
    if (!isRef(area) || !isRef(end)) return;
    const std::uint32_t a = ref(area), b = ref(end);
    bool ok;
    if (isA(b, derivedProfile_))
      ok = isRef(attr(b, "ParentProfile")) && ref(attr(b, "ParentProfile")) == a;
    else
      ok = isA(a, parameterized_) && rec(a).type == rec(b).type;
    if (!ok) problem("CorrectProfileAssignment: the end profile does not match the start profile");
  }

  void booleanResult(std::uint32_t i) {
    const Slot& a = attr(i, "FirstOperand");
    const Slot& b = attr(i, "SecondOperand");
    if (isRef(a) && isRef(b) && dim(ref(a)) != dim(ref(b)))
      problem("SameDim: the operands differ in dimension");
    for (const Slot* op : {&a, &b})
      if (isRef(*op) && isA(ref(*op), faceSet_)) {
        const Slot& closed = attr(ref(*op), "Closed");
        if (!(closed.kind() == SlotKind::Bool && closed.boolean()))
          problem("OperandClosed: a tessellated operand is not closed");
      }
    if (isA(i, clipping_)) {
      if (isRef(a) &&
          !(isA(ref(a), sweptArea_) || isA(ref(a), sweptDisk_) || isA(ref(a), clipping_)))
        problem(
            "FirstOperandType: the first operand of a clipping is not a swept solid or clipping");
      if (isRef(b) && !isA(ref(b), halfSpace_))
        problem("SecondOperandType: the second operand of a clipping is not a half space");
      if (word(attr(i, "Operator")) != "DIFFERENCE")
        problem("OperatorType: a clipping must be a DIFFERENCE");
    }
  }

  void profileRules(std::uint32_t i) {
    auto v = [&](const Name n) { return real(attr(i, n)); };
    auto has = [&](const Name n) { return exists(attr(i, n)); };
    if (isA(i, rectHollow_)) {
      const double t = v("WallThickness"), x = v("XDim"), y = v("YDim");
      if (!(t < x / 2 && t < y / 2))
        problem("ValidWallThickness: WallThickness not below half of XDim and YDim");
      if (has("InnerFilletRadius") &&
          !(v("InnerFilletRadius") <= x / 2 - t && v("InnerFilletRadius") <= y / 2 - t))
        problem("ValidInnerRadius: InnerFilletRadius too large");
      if (has("OuterFilletRadius") &&
          !(v("OuterFilletRadius") <= x / 2 && v("OuterFilletRadius") <= y / 2))
        problem("ValidOuterRadius: OuterFilletRadius too large");
    } else if (isA(i, circleHollow_)) {
      if (!(v("WallThickness") < v("Radius"))) problem("WR1: WallThickness not below Radius");
    } else if (isA(i, asymI_)) {
      if (has("TopFlangeThickness") &&
          !(v("BottomFlangeThickness") + v("TopFlangeThickness") < v("OverallDepth")))
        problem("ValidFlangeThickness: the flanges are as deep as the section");
      if (!(v("WebThickness") < v("BottomFlangeWidth") && v("WebThickness") < v("TopFlangeWidth")))
        problem("ValidWebThickness: the web is as wide as a flange");
      if (has("BottomFlangeFilletRadius") &&
          !(v("BottomFlangeFilletRadius") <= (v("BottomFlangeWidth") - v("WebThickness")) / 2))
        problem("ValidBottomFilletRadius: fillet radius too large");
      if (has("TopFlangeFilletRadius") &&
          !(v("TopFlangeFilletRadius") <= (v("TopFlangeWidth") - v("WebThickness")) / 2))
        problem("ValidTopFilletRadius: fillet radius too large");
    } else if (isA(i, iShape_)) {
      if (!(2 * v("FlangeThickness") < v("OverallDepth")))
        problem("ValidFlangeThickness: the flanges are as deep as the section");
      if (!(v("WebThickness") < v("OverallWidth")))
        problem("ValidWebThickness: the web is as wide as the section");
      if (has("FilletRadius") &&
          !(v("FilletRadius") <= (v("OverallWidth") - v("WebThickness")) / 2 &&
            v("FilletRadius") <= (v("OverallDepth") - 2 * v("FlangeThickness")) / 2))
        problem("ValidFilletRadius: fillet radius too large");
    } else if (isA(i, uShape_)) {
      if (!(v("FlangeThickness") < v("Depth") / 2))
        problem("ValidFlangeThickness: FlangeThickness not below half the Depth");
      if (!(v("WebThickness") < v("FlangeWidth")))
        problem("ValidWebThickness: WebThickness not below FlangeWidth");
    } else if (isA(i, tShape_)) {
      if (!(v("FlangeThickness") < v("Depth")))
        problem("ValidFlangeThickness: FlangeThickness not below Depth");
      if (!(v("WebThickness") < v("FlangeWidth")))
        problem("ValidWebThickness: WebThickness not below FlangeWidth");
    } else if (isA(i, cShape_)) {
      const double d = v("Depth"), w = v("Width"), t = v("WallThickness");
      if (!(v("Girth") < d / 2)) problem("ValidGirth: Girth not below half the Depth");
      if (has("InternalFilletRadius") &&
          !(v("InternalFilletRadius") <= w / 2 - t && v("InternalFilletRadius") <= d / 2 - t))
        problem("ValidInternalFilletRadius: InternalFilletRadius too large");
      if (!(t < w / 2 && t < d / 2))
        problem("ValidWallThickness: WallThickness not below half of Width and Depth");
    } else if (isA(i, zShape_)) {
      if (!(v("FlangeThickness") < v("Depth") / 2))
        problem("ValidFlangeThickness: FlangeThickness not below half the Depth");
    } else if (isA(i, lShape_)) {
      if (!(v("Thickness") < v("Depth") && (!has("Width") || v("Thickness") < v("Width"))))
        problem("ValidThickness: Thickness not below Depth and Width");
    }
  }

  // IfcObject UniquePropertySetNames: the sets defining one object have distinct names.
  // Collected as (object, name) pairs while walking the relations, checked once at the end.
  void collectSetNames(std::uint32_t rel) {
    const Slot& def = attr(rel, "RelatingPropertyDefinition");
    std::vector<std::uint32_t>& sets = setsOfRelation_;  // kept: one allocation, not one a relation
    sets.clear();
    if (isRef(def)) sets.push_back(ref(def));
    const Slot& inner = def.kind() == SlotKind::Typed ? m_.slots[def.typedInner()] : def;
    for (std::uint32_t k = 0; k < count(inner); ++k)
      if (isRef(element(inner, k))) sets.push_back(ref(element(inner, k)));
    const Slot& objects = attr(rel, "RelatedObjects");
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const std::string_view name = text(attr(sets[s], "Name"));
      if (name.empty()) continue;
      const auto [it, fresh] =
          rare().setNameIds.try_emplace(name, static_cast<std::uint32_t>(setNames_.size()));
      // Where the name is first met in file order: relations may be collected out of it.
      const std::uint64_t at = (static_cast<std::uint64_t>(rel) << 32) | s;
      if (fresh) {
        setNames_.push_back(name);
        setNameFirst_.push_back(at);
      } else {
        setNameFirst_[it->second] = std::min(setNameFirst_[it->second], at);
      }
      for (std::uint32_t k = 0; k < count(objects); ++k)
        if (isRef(element(objects, k)))
          objectSets_.push_back((static_cast<std::uint64_t>(ref(element(objects, k))) << 32) |
                                it->second);
    }
  }

  void uniquePropertySetNames() {
    if (!std::is_sorted(setNameFirst_.begin(), setNameFirst_.end())) {
      // Number the names in the order they are first met in the file, as collecting the
      // relations in file order would have: the problems come in that order.
      std::vector<std::uint32_t> order(setNames_.size()), rank(setNames_.size());
      for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
      std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return setNameFirst_[a] < setNameFirst_[b];
      });
      std::vector<std::string_view> names(setNames_.size());
      for (std::uint32_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = r;
        names[r] = setNames_[order[r]];
      }
      for (std::uint64_t& e : objectSets_)
        e = (e & ~std::uint64_t{0xFFFFFFFFu}) | rank[e & 0xFFFFFFFFu];
      setNames_ = std::move(names);
    }
    std::sort(objectSets_.begin(), objectSets_.end());
    for (std::size_t k = 1; k < objectSets_.size(); ++k)
      if (objectSets_[k] == objectSets_[k - 1] &&
          (k < 2 || objectSets_[k - 1] != objectSets_[k - 2])) {
        current_ = static_cast<std::uint32_t>(objectSets_[k] >> 32);
        problem("UniquePropertySetNames: two property sets named '" +
                std::string(setNames_[objectSets_[k] & 0xFFFFFFFFu]) + "' define this object");
      }
  }

  void uniqueNames(std::uint32_t i, const Name listName) {
    const Slot& list = attr(i, listName);
    if (list.kind() != SlotKind::ListOf) return;
    const Slot::Run run = m_.list(list);
    // Sets hold a handful of properties: comparing each name with those before it beats
    // hashing them, and allocates nothing.
    constexpr std::uint32_t kShort = 32;
    if (run.count > kShort) return longUniqueNames(run, listName);
    std::string_view seen[kShort];
    std::uint32_t seenCount = 0;
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const Slot& e = m_.slots[run.first + k];
      if (!isRef(e)) continue;
      const std::string_view n = text(attr(ref(e), "Name"));
      bool again = false;
      for (std::uint32_t j = 0; j < seenCount && !again; ++j) again = seen[j] == n;
      seen[seenCount++] = n;
      if (again) problem("the name '" + std::string(n) + "' appears twice in " + listName.text);
    }
  }
  void longUniqueNames(const Slot::Run run, const Name listName) {
    std::unordered_set<std::string_view> names;
    for (std::uint32_t k = 0; k < run.count; ++k) {
      const Slot& e = m_.slots[run.first + k];
      if (!isRef(e)) continue;
      const std::string_view n = text(attr(ref(e), "Name"));
      if (!names.insert(n).second)
        problem("the name '" + std::string(n) + "' appears twice in " + listName.text);
    }
  }

  const File::Impl& m_;
  const SchemaIndex& s_;
  const TypeChecks& checks_ = checksOf(*this);
  const std::vector<RulePlan>& plans_ = plansOf(*this);
  static constexpr std::uint8_t kNoPosition = 0xFF;
  // Per entity type and rule name, the attribute's position, or kNoPosition.
  static const std::vector<std::uint8_t>& namedOf(const SchemaIndex& s) {
    static const std::vector<std::uint8_t> named = [&] {
      std::unordered_map<std::string_view, std::uint8_t> index;
      for (std::size_t k = 0; k < kRuleNameCount; ++k)
        index.emplace(kRuleNames[k], static_cast<std::uint8_t>(k));
      std::vector<std::uint8_t> t(s.entityCount() * kRuleNameCount, kNoPosition);
      for (std::size_t e = 0; e < s.entityCount(); ++e) {
        const auto attributes = s.attributes(static_cast<int>(e));
        if (attributes.size() >= kNoPosition) throw Error("too many attributes to number");
        // From the last, so that the first of a name is the one kept, as attributePosition finds.
        for (std::size_t p = attributes.size(); p-- > 0;)
          if (const auto it = index.find(attributes[p].name); it != index.end())
            t[e * kRuleNameCount + it->second] = static_cast<std::uint8_t>(p);
      }
      return t;
    }();
    return named;
  }
  const std::uint8_t* named_ = namedOf(s_).data();
  std::uint32_t current_ = 0;
  std::uint32_t formedAt_ = 0;    // one more than the instance whose GlobalId was found well formed
  const char* formed_ = nullptr;  // and its 22 characters
  std::vector<std::string> problems_;
  std::vector<std::uint32_t> problemOf_;  // the instance each problem names
  // What few files or ranges need, made when first asked for: a validator of a member's range
  // is made and dropped for every member.
  struct Rare {
    std::unordered_set<std::uint32_t> failed;  // the instances problems were found in
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::vector<std::uint32_t>>, RangeFacts>
        facts;
    std::unordered_map<std::string_view, std::uint32_t> setNameIds;
    std::unordered_map<std::uint32_t, std::uint16_t> heightsBefore;  // once the few are taken
  };
  std::unique_ptr<Rare> rare_;
  Rare& rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
  }
  struct PendingId {
    const char* id;  // 22 characters in the file's text
    std::uint64_t hash;
    std::uint32_t instance;
  };
  static constexpr std::size_t kAhead = 16;
  std::array<PendingId, kAhead> pending_{};
  std::size_t pendingFirst_ = 0, pendingCount_ = 0;
  std::vector<std::string_view> setNames_;
  std::vector<std::uint64_t> setNameFirst_;  // per name: relation << 32 | set, where first met
  std::vector<std::uint64_t> objectSets_;    // object index << 32 | set name id
  std::vector<std::uint32_t> setsOfRelation_;
  struct PositionMemo {
    const char* name = nullptr;
    int type = -1;
    int position = -1;
  };
  static constexpr std::size_t kMemo = 4096;
  // Shared by the validators of a thread: keyed by the schema's own names, it holds for all.
  static std::vector<PositionMemo>& memo() {
    thread_local std::vector<PositionMemo> positions(kMemo);
    return positions;
  }
  std::vector<PositionMemo>& positions_ = memo();
  std::uint32_t from_ = 0;
  const bool skipChains_;
  bool skipped_ = false;  // a chain checked before was not walked from where it starts
  bool deep_ = false;     // a chain ran deeper than allowed, or was found to
  // Chain heights of placements and boolean results: per instance from `from_` on, by map
  // before it (only a range's references leave it).
  std::vector<std::uint16_t> heights_;
  std::array<std::pair<std::uint32_t, std::uint16_t>, 8> heightsFew_{};
  std::uint32_t fewBefore_ = 0;
  // Per instance, for a file checked as it was read: unsettled (checked by run()), checked
  // and kept, checked and kept up to its readLeading_, or checked and its values dropped.
  enum : std::uint8_t { kUnsettled, kChecked, kLeading, kDropped };
  std::vector<std::uint8_t> settled_;
  std::vector<std::uint8_t> kept_;  // per entity type, kept for the caller
  bool settling_ = false;           // in settle(), checking one instance as it is read
  // settle() has begun, so attributes may be dropped (settled_ is not empty, or settling_):
  // one test for what attr() asks of every read.
  bool readAsChecked_ = false;
};

// Checks each instance as the reader settles it, so that the values no later rule reads
// need not be kept.
class CheckAsRead : public ReadHook {
 public:
  explicit CheckAsRead(std::span<const std::string_view> keep) : keep_(keep) {}
  std::uint32_t settled(const File& file, std::uint32_t index) override {
    return validator(file).settle(index);
  }
  std::vector<std::string> run(const File& file) { return validator(file).run(); }
  const std::vector<std::uint8_t>& readThroughReferences() const override {
    return Facts::of(SchemaIndex::get()).tables_->readThroughReferences;
  }

 private:
  Validator& validator(const File& file) {
    if (!validator_) {
      validator_.emplace(file);
      validator_->keep(keep_);
    }
    return *validator_;
  }
  std::span<const std::string_view> keep_;
  std::optional<Validator> validator_;
};

}  // namespace

std::vector<std::string> validate(const File& file) {
  return Validator::problemsOf(file, 0);
}

Validated validateFile(const std::string& path, unsigned jobs) {
  File file;
  return validateFile(path, jobs, {}, file);
}

Validated validateFile(const std::string& path, unsigned jobs,
                       std::span<const std::string_view> keep, File& file) {
  if (jobs <= 1) {
    try {
      CheckAsRead check(keep);
      file = readFile(path, 1, &check);
      return {file.size(), check.run(file)};
    } catch (const Validator::DroppedValues&) {
      // A rule wants what was dropped: read the file again and keep everything.
    }
  }
  file = File::read_file(path, jobs);
  return {file.size(), validate(file), jobs <= 1};
}

std::vector<std::string> validateRange(const File& file, std::size_t from) {
  if (from >= file.size()) return {};
  std::vector<std::string> problems = Validator::problemsOf(file, static_cast<std::uint32_t>(from));
  const File::Impl& m = file.impl();
  // A copy in the range was checked through its original, not on its own.
  if (problems.empty() && m.copiesEnd <= from)
    m.markChecked(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(m.entities.size()));
  return problems;
}

}  // namespace structifc::ifc
