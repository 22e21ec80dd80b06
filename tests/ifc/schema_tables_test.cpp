/*
 * Checks the IFC4 schema tables: their sort order, the bounds of their indexes, and sampled
 * entries against what the schema declares. The tables refer to each other by position: entities,
 * selects and enumerations own a begin-and-count range of another table, and a TypeRef pairs a
 * kind with an index into the table of that kind. The helpers turn a name into an index and follow
 * such references, with kNone standing for a name not found or an entity without a supertype.
 * Lookup by name is a binary search, so the later tests depend on the order that the first one
 * checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/schema/schema.hpp"

namespace structifc::ifc::schema {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because toupper is undefined for negative values, which a plain
  // char above 127 can become.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

// Case-insensitive binary search, the way a reader of upper-case STEP names looks up.
template <class T>
int find(std::span<const T> table, std::string_view name) {
  const std::string key = upper(name);
  // The projection folds each probed name as the key was folded, so both sides compare in the same
  // order the table is sorted by.
  const auto it =
      std::ranges::lower_bound(table, key, {}, [](const T& e) { return upper(e.name); });
  // lower_bound gives the first entry not less than the key, which may be the end or merely the
  // next name, so equality is tested separately.
  if (it == table.end() || upper(it->name) != key) return kNone;
  return static_cast<int>(it - table.begin());
}

// Throws for an unknown name, so a misspelt one fails with a message instead of kNone being used
// as an index.
const EntityDef& entity(std::string_view name) {
  const int i = find(entities(), name);
  if (i == kNone) throw std::runtime_error("no entity " + std::string(name));
  return entities()[static_cast<std::size_t>(i)];
}

// The range holds inherited attributes too, the supertype's first, so callers need not climb the
// supertype chain.
std::span<const Attribute> attributesOf(const EntityDef& e) {
  return attributes().subspan(e.attr_begin, e.attr_count);
}

// Unlike the entity name, the attribute name must match in case. The entry returned belongs to the
// named entity's own range, so its flags can differ from those of the same attribute on a
// supertype.
const Attribute& attribute(std::string_view entityName, std::string_view attr) {
  for (const Attribute& a : attributesOf(entity(entityName)))
    if (a.name == attr) return a;
  throw std::runtime_error("no attribute " + std::string(attr));
}

// Aggregates and simple kinds such as Real have no name and give an empty string; their index is
// not used to look anything up.
std::string_view nameOf(TypeRef t) {
  const auto i = static_cast<std::size_t>(t.index);
  switch (t.kind) {
    case Kind::Entity: return entities()[i].name;
    case Kind::Defined: return defined_types()[i].name;
    case Kind::Enum: return enumerations()[i].name;
    case Kind::Select: return selects()[i].name;
    default: return "";
  }
}

// The comparison is strict, so two names that differ only in case fail as well. IFCBEAM comes
// before IFCBSPLINECURVE because 'E' < 'S' once both are folded.
template <class T>
void expectSortedIgnoringCase(std::span<const T> table, const char* what) {
  for (std::size_t i = 1; i < table.size(); ++i)
    EXPECT_LT(upper(table[i - 1].name), upper(table[i].name)) << what << " at " << i;
}

TEST(SchemaTables, TablesAreSortedForCaseInsensitiveSearch) {
  expectSortedIgnoringCase(entities(), "entities");
  expectSortedIgnoringCase(defined_types(), "defined types");
  expectSortedIgnoringCase(enumerations(), "enumerations");
  expectSortedIgnoringCase(selects(), "selects");
  // Byte order would put IfcBeam after IfcBSplineCurve; a STEP reader searches IFCBSPLINECURVE.
  EXPECT_NE(find(entities(), "IFCBSPLINECURVE"), kNone);
  EXPECT_NE(find(entities(), "IfcBeam"), kNone);
  EXPECT_EQ(find(entities(), "IfcNoSuchThing"), kNone);
}

TEST(SchemaTables, EveryReferenceAndRangeIsInBounds) {
  // What index may hold depends on the kind: a position in that kind's table, or exactly kNone for
  // the simple kinds, which have no table.
  const auto inBounds = [](TypeRef t) {
    const auto i = static_cast<std::size_t>(t.index);
    switch (t.kind) {
      case Kind::Entity: return t.index >= 0 && i < entities().size();
      case Kind::Defined: return t.index >= 0 && i < defined_types().size();
      case Kind::Enum: return t.index >= 0 && i < enumerations().size();
      case Kind::Select: return t.index >= 0 && i < selects().size();
      case Kind::Aggregate: return t.index >= 0 && i < aggregates().size();
      default: return t.index == kNone;
    }
  };
  for (const EntityDef& e : entities()) {
    // A range may end exactly at the table's size. The begin is widened first so that the sum
    // cannot wrap in a narrower type.
    EXPECT_LE(std::size_t{e.attr_begin} + e.attr_count, attributes().size()) << e.name;
    EXPECT_TRUE(e.supertype == kNone ||
                (e.supertype >= 0 && std::size_t(e.supertype) < entities().size()))
        << e.name;
    for (const Attribute& a : attributesOf(e))
      EXPECT_TRUE(inBounds(a.type)) << e.name << "." << a.name;
  }
  for (const DefinedType& d : defined_types()) EXPECT_TRUE(inBounds(d.underlying)) << d.name;
  for (const Aggregate& g : aggregates()) EXPECT_TRUE(inBounds(g.element));
  for (const TypeRef& m : select_members()) EXPECT_TRUE(inBounds(m));
  for (const Enumeration& e : enumerations())
    EXPECT_LE(std::size_t{e.word_begin} + e.word_count, enum_words().size()) << e.name;
  for (const Select& s : selects())
    EXPECT_LE(std::size_t{s.member_begin} + s.member_count, select_members().size()) << s.name;
}

// Comparing each entity with its direct supertype is enough: the prefix then holds step by step up
// to the root.
TEST(SchemaTables, SubtypeListsStartWithTheSupertypeAttributes) {
  for (const EntityDef& e : entities()) {
    if (e.supertype == kNone) continue;
    const EntityDef& sup = entities()[static_cast<std::size_t>(e.supertype)];
    // Fatal, because the loop below indexes the subtype's list up to the supertype's count.
    ASSERT_GE(e.attr_count, sup.attr_count) << e.name;
    for (std::size_t i = 0; i < sup.attr_count; ++i)
      EXPECT_STREQ(attributesOf(e)[i].name, attributesOf(sup)[i].name)
          << e.name << " attribute " << i;
  }
}

// Pins the total, since a missing or extra entity could leave the tables sorted and in bounds.
TEST(SchemaTables, EntityCount) {
  EXPECT_EQ(entities().size(), 776u);
}

TEST(SchemaTables, BeamEndsWithItsPredefinedTypeAndDescendsFromRoot) {
  const EntityDef& beam = entity("IfcBeam");
  // Inherited attributes count: four from IfcRoot, one from IfcObject, two from IfcProduct, one
  // from IfcElement and the beam's own PredefinedType make 9.
  ASSERT_EQ(beam.attr_count, 9);
  const Attribute& last = attributesOf(beam).back();
  EXPECT_STREQ(last.name, "PredefinedType");
  EXPECT_TRUE(last.optional);
  ASSERT_EQ(last.type.kind, Kind::Enum);
  EXPECT_EQ(nameOf(last.type), "IfcBeamTypeEnum");
  EXPECT_STREQ(attributesOf(beam).front().name, "GlobalId");

  std::vector<std::string_view> chain;
  // Climbs one supertype at a time and stops after IfcRoot, whose supertype is kNone.
  for (int i = find(entities(), "IfcBeam"); i != kNone;
       i = entities()[static_cast<std::size_t>(i)].supertype)
    chain.push_back(entities()[static_cast<std::size_t>(i)].name);
  const std::vector<std::string_view> expected = {
      "IfcBeam",   "IfcBuildingElement",  "IfcElement", "IfcProduct",
      "IfcObject", "IfcObjectDefinition", "IfcRoot"};
  EXPECT_EQ(chain, expected);
}

TEST(SchemaTables, AbstractFlag) {
  EXPECT_TRUE(entity("IfcRoot").abstract);
  EXPECT_TRUE(entity("IfcBuildingElement").abstract);
  // The flag belongs to the entity alone: a beam is concrete although its supertypes above are
  // abstract.
  EXPECT_FALSE(entity("IfcBeam").abstract);
}

TEST(SchemaTables, RedeclaredDeriveMarksInheritedAttributes) {
  const std::string_view derived[] = {"WorldCoordinateSystem", "CoordinateSpaceDimension",
                                      "TrueNorth", "Precision"};
  for (const Attribute& a : attributesOf(entity("IfcGeometricRepresentationSubContext"))) {
    // Tests both directions: the four listed attributes must be marked, and the others, such as
    // ContextIdentifier, must not be.
    const bool expected = std::ranges::find(derived, std::string_view(a.name)) != std::end(derived);
    EXPECT_EQ(a.derived, expected) << a.name;
  }
  // The supertype itself writes them.
  for (const Attribute& a : attributesOf(entity("IfcGeometricRepresentationContext")))
    EXPECT_FALSE(a.derived) << a.name;
  // Derived on a supertype stays derived in its subtypes: IfcSIUnit.Dimensions.
  EXPECT_TRUE(attribute("IfcSIUnit", "Dimensions").derived);
  // The subtype has its own entry for Dimensions, so marking it there leaves the supertype's entry
  // unmarked.
  EXPECT_FALSE(attribute("IfcNamedUnit", "Dimensions").derived);
}

TEST(SchemaTables, Aggregates) {
  struct Case {
    const char* entity;
    const char* attr;
    AggregateKind kind;
    // An upper bound of -1 means unbounded, as for IfcPolyline.Points, declared LIST [2:?].
    std::int32_t lower, upper;
    const char* element;
  };
  const Case cases[] = {
      {"IfcCartesianPoint", "Coordinates", AggregateKind::List, 1, 3, "IfcLengthMeasure"},
      {"IfcTrimmedCurve", "Trim1", AggregateKind::Set, 1, 2, "IfcTrimmingSelect"},
      {"IfcPolyline", "Points", AggregateKind::List, 2, -1, "IfcCartesianPoint"},
  };
  for (const Case& c : cases) {
    const Attribute& a = attribute(c.entity, c.attr);
    // The kind is settled first, because index is a position in aggregates() only for this kind.
    ASSERT_EQ(a.type.kind, Kind::Aggregate) << c.entity << "." << c.attr;
    const Aggregate& g = aggregates()[static_cast<std::size_t>(a.type.index)];
    EXPECT_EQ(g.kind, c.kind) << c.attr;
    EXPECT_EQ(g.lower, c.lower) << c.attr;
    EXPECT_EQ(g.upper, c.upper) << c.attr;
    EXPECT_EQ(nameOf(g.element), c.element) << c.attr;
  }

  // LIST [2:?] OF LIST [2:?] OF IfcCartesianPoint
  const Attribute& grid = attribute("IfcBSplineSurface", "ControlPointsList");
  ASSERT_EQ(grid.type.kind, Kind::Aggregate);
  const Aggregate& outer = aggregates()[static_cast<std::size_t>(grid.type.index)];
  ASSERT_EQ(outer.element.kind, Kind::Aggregate);
  // A nested list takes two steps through the same table: the outer aggregate's element is itself
  // an index into aggregates().
  const Aggregate& inner = aggregates()[static_cast<std::size_t>(outer.element.index)];
  EXPECT_EQ(nameOf(inner.element), "IfcCartesianPoint");
  EXPECT_EQ(inner.lower, 2);

  EXPECT_TRUE(aggregates()[static_cast<std::size_t>(attribute("IfcPolyLoop", "Polygon").type.index)]
                  .unique);

  // Deduplicated: both trims share one aggregate.
  EXPECT_EQ(attribute("IfcTrimmedCurve", "Trim1").type.index,
            attribute("IfcTrimmedCurve", "Trim2").type.index);
}

TEST(SchemaTables, SelectMembers) {
  const int i = find(selects(), "IfcTrimmingSelect");
  ASSERT_NE(i, kNone);
  const Select& s = selects()[static_cast<std::size_t>(i)];
  std::vector<std::string_view> names;
  // Members can be of different kinds, here an entity and a defined type, so nameOf picks the
  // table for each one.
  for (const TypeRef& m : select_members().subspan(s.member_begin, s.member_count))
    names.push_back(nameOf(m));
  EXPECT_NE(std::ranges::find(names, "IfcCartesianPoint"), names.end());
  EXPECT_NE(std::ranges::find(names, "IfcParameterValue"), names.end());
}

TEST(SchemaTables, EnumerationWords) {
  const int i = find(enumerations(), "IfcBooleanOperator");
  ASSERT_NE(i, kNone);
  const Enumeration& e = enumerations()[static_cast<std::size_t>(i)];
  std::vector<std::string_view> words(enum_words().begin() + e.word_begin,
                                      enum_words().begin() + e.word_begin + e.word_count);
  // The words keep the order of the schema; sorted by name, DIFFERENCE would come first.
  const std::vector<std::string_view> expected = {"UNION", "INTERSECTION", "DIFFERENCE"};
  EXPECT_EQ(words, expected);
}

// The widths IFC4 declares on its string types, and no others: STRING(255) twice and
// STRING(22) FIXED. A width lost by the generator would leave its strings unchecked.
TEST(SchemaTables, StringWidthsAreThoseTheSchemaDeclares) {
  std::vector<std::string> widths;
  // A width of 0 means none is declared. The result follows the table's sorted order, which is why
  // IfcGloballyUniqueId comes first below.
  for (const DefinedType& d : defined_types())
    if (d.width > 0)
      widths.push_back(std::string(d.name) + " " + std::to_string(d.width) +
                       (d.fixed ? " fixed" : ""));
  EXPECT_EQ(widths, (std::vector<std::string>{"IfcGloballyUniqueId 22 fixed", "IfcIdentifier 255",
                                              "IfcLabel 255"}));
}

TEST(SchemaTables, DefinedTypes) {
  // Goes down one level only: IfcPositiveLengthMeasure gives IfcLengthMeasure, and a second lookup
  // is needed to reach Real.
  const auto underlying = [](std::string_view name) {
    const int i = find(defined_types(), name);
    if (i == kNone) throw std::runtime_error("no defined type " + std::string(name));
    return defined_types()[static_cast<std::size_t>(i)].underlying;
  };
  EXPECT_EQ(underlying("IfcLabel").kind, Kind::String);
  EXPECT_EQ(underlying("IfcLengthMeasure").kind, Kind::Real);
  EXPECT_EQ(underlying("IfcBoolean").kind, Kind::Boolean);
  // A defined type over another defined type.
  const TypeRef positive = underlying("IfcPositiveLengthMeasure");
  ASSERT_EQ(positive.kind, Kind::Defined);
  EXPECT_EQ(nameOf(positive), "IfcLengthMeasure");
  // A defined type over an aggregate.
  const TypeRef angle = underlying("IfcCompoundPlaneAngleMeasure");
  ASSERT_EQ(angle.kind, Kind::Aggregate);
  const Aggregate& g = aggregates()[static_cast<std::size_t>(angle.index)];
  EXPECT_EQ(g.element.kind, Kind::Integer);
  // The bounds 3 and 4 fit degrees, minutes and seconds, with millionths of a second as the
  // optional fourth integer.
  EXPECT_EQ(g.lower, 3);
  EXPECT_EQ(g.upper, 4);
}

}  // namespace
}  // namespace structifc::ifc::schema
