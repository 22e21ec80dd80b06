// Comparing two files element by element: each kind of edit is reported on exactly the
// element it touched, under its own name, and rewriting a file without changing what it
// says (other numbering, shared instances written twice, other placement chains, other
// material forms) reports nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/diff_report.hpp"
#include "export/element_table.hpp"
#include "export/ifc_diff.hpp"
#include "export/world_placement.hpp"
#include "export_fixture.hpp"
#include "ifc/attr.hpp"
#include "ifc/file.hpp"
#include "ifc/hashed_read.hpp"

namespace structifc::testing {
namespace {

using ifc::Attr;
using ifc::Entity;
using ifc::File;

// Exports frame.json once and keeps the result for the whole run. The cases share this one file,
// so an edit has to go to a clone of it, or it would leak into the tests that run later.
const File& base() {
  static const File file = fixedExport(fixtureModel("frame.json")).file->clone();
  return file;
}

// Taken from the file being edited, so that a root instance created there refers to an owner
// history of the same file.
Entity history(const File& f) {
  return f.first("IfcOwnerHistory");
}

// The first element of that name in file order (each storey repeats the names).
Entity named(const File& f, const std::string& name) {
  // Name is optional in IFC and may be null, so its kind is checked before it is read as text.
  for (const Entity& e : f.by_type("IfcElement"))
    if (e.get("Name").kind() == Attr::Kind::Text && e.get("Name").as_text() == name) return e;
  // A name that is gone from the fixture stops the test here instead of handing an empty entity to
  // the edit.
  throw std::runtime_error("no element " + name);
}

// The identity the tests go by: it tells which element a diff entry is about, while instance
// numbers may differ between two files.
std::string guid(const Entity& e) {
  return e.get("GlobalId").as_text();
}

// Follows the first representation to its first item. Callers read SweptArea and ExtrudedDirection
// from it, so the element must have an extruded solid in that place. Setting an attribute on the
// result edits the file itself.
Entity bodyItem(const Entity& element) {
  return element.get("Representation")
      .as_entity()
      .get("Representations")
      .as_entities()[0]
      .get("Items")
      .as_entities()[0];
}

// Takes `element` out of the relation `rel` (its list attribute `attribute`).
void detach(const Entity& rel, const char* attribute, const Entity& element) {
  // The list is read out, filtered and written back whole. The relation stays in the file even if
  // nothing is left in its list.
  std::vector<Entity> kept;
  for (const Entity& o : rel.get(attribute).as_entities())
    if (!(o == element)) kept.push_back(o);
  rel.set(attribute, Attr(kept));
}

// Several relations of one type can list the same element, and the first one found is returned.
// setSectionType depends on this: the first property relation of its element has to be the one
// that holds SectionType.
Entity relationOf(const File& f, const char* relType, const char* attribute,
                  const Entity& element) {
  for (const Entity& rel : f.by_type(relType))
    for (const Entity& o : rel.get(attribute).as_entities())
      if (o == element) return rel;
  throw std::runtime_error(std::string("no ") + relType);
}

// The element's structifc_Member set, made its own, with SectionType set to `value`.
void setSectionType(File& f, const Entity& element, std::int64_t value) {
  const Entity rel = relationOf(f, "IfcRelDefinesByProperties", "RelatedObjects", element);
  // Properties other than SectionType are reused as they are. SectionType gets a new instance,
  // since changing the old one in place would also change every other element whose set refers to
  // it.
  std::vector<Entity> props;
  for (const Entity& p :
       rel.get("RelatingPropertyDefinition").as_entity().get("HasProperties").as_entities())
    props.push_back(p.get("Name").as_text() != "SectionType"
                        ? p
                        : f.create("IfcPropertySingleValue",
                                   {"SectionType", nullptr, Attr::typed("IfcInteger", value)}));
  const Entity set = f.create("IfcPropertySet", {"0Set0000000000000000001", history(f),
                                                 "structifc_Member", nullptr, Attr(props)});
  // If the element is alone in the relation, pointing it at the new set is enough. Otherwise the
  // element leaves the shared relation and gets its own, so that the others keep the old value and
  // only one element differs.
  if (rel.get("RelatedObjects").as_list().size() == 1) {
    rel.set("RelatingPropertyDefinition", set);
    return;
  }
  detach(rel, "RelatedObjects", element);
  f.create("IfcRelDefinesByProperties",
           {"0Rel0000000000000000001", history(f), nullptr, nullptr, ifc::List{element}, set});
}

// The element's material replaced by `material` (a material or a usage of one).
void setMaterial(File& f, const Entity& element, const Entity& material) {
  // The old association goes first, so the element never has two materials at once.
  detach(relationOf(f, "IfcRelAssociatesMaterial", "RelatedObjects", element), "RelatedObjects",
         element);
  f.create("IfcRelAssociatesMaterial",
           {"0Mat0000000000000000002", history(f), nullptr, nullptr, ifc::List{element}, material});
}

// Puts the material three steps away from the element: usage, profile set, profile, material. The
// diff has to follow that chain to find the same material a direct association would give.
Entity profileUsage(File& f, const Entity& material, const Entity& profile) {
  const Entity mp =
      f.create("IfcMaterialProfile", {nullptr, nullptr, material, profile, nullptr, nullptr});
  const Entity set = f.create("IfcMaterialProfileSet", {nullptr, nullptr, ifc::List{mp}});
  return f.create("IfcMaterialProfileSetUsage", {set});
}

// A beam type carrying one property set {name: value}, given to `element`.
void giveType(File& f, const Entity& element, const char* set, const char* name,
              const Attr& value) {
  const Entity p = f.create("IfcPropertySingleValue", {name, nullptr, value});
  const Entity pset = f.create("IfcPropertySet",
                               {"0Set0000000000000000002", history(f), set, nullptr, ifc::List{p}});
  // The property set goes in as the sixth attribute, HasPropertySets, so the element reaches it
  // only through its type and not through a property relation of its own.
  const Entity type =
      f.create("IfcBeamType", {"0Typ0000000000000000001", history(f), "B300x600", nullptr, nullptr,
                               ifc::List{pset}, nullptr, nullptr, nullptr, "BEAM"});
  f.create("IfcRelDefinesByType",
           {"0Rel0000000000000000002", history(f), nullptr, nullptr, ifc::List{element}, type});
}

// The diff of the two files written out and read as the command reads them (each instance
// not tabulated by value reduced to its hash as it is read), as JSON.
std::string diffReadHashed(const File& older, const File& newer) {
  // The process id in the name keeps test processes running side by side apart, and the older or
  // newer tag keeps the two files of one diff apart.
  const auto tabulate = [](const File& f, const char* name) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        (std::string("diff_test_") + name + "_" + std::to_string(::getpid()) + ".ifc");
    {
      // The inner block closes the stream, so the text is completely on disk before readHashed
      // opens the path.
      std::ofstream out(path, std::ios::binary);
      f.write(out);
    }
    ifc::HashedRead read = ifc::readHashed(path.string(), 1, ElementTable::typesRead());
    std::filesystem::remove(path);
    return ElementTable(read.file, std::move(read.hashes));
  };
  std::ostringstream out;
  // The two tabulate calls may run in either order, which does no harm because each writes, reads
  // and removes its own file.
  printDiffJson(out, diffTables(tabulate(older, "older"), tabulate(newer, "newer")));
  return out.str();
}

// The in-memory counterpart of diffReadHashed. Comparing the two strings shows that reading with
// hashes reports the same as comparing complete files.
std::string json(const DiffResult& d) {
  std::ostringstream out;
  printDiffJson(out, d);
  return out.str();
}

struct Edit {
  // Becomes part of the test's name, so it must be unique within the suite and hold only letters,
  // digits and underscores.
  const char* label;
  // Edits the copy; returns the element it changed.
  std::function<Entity(File&)> apply;
  // Compared as a whole vector, so both the entries and their order count.
  std::vector<std::string> expected;
};

class DiffEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(DiffEdit, ReportsExactlyTheTouchedElementAndWhatChanged) {
  // Untouched elements keep their GlobalIds in the clone, so anything reported beyond the one
  // edited element is an error of the diff.
  File edited = base().clone();
  const Entity touched = GetParam().apply(edited);
  const DiffResult d = diffFiles(base(), edited);
  EXPECT_TRUE(d.added.empty());
  EXPECT_TRUE(d.removed.empty());
  // An assertion rather than an expectation, because the lines below read changed[0]. The message
  // checks for an empty list itself, as it is built exactly when the count is wrong.
  ASSERT_EQ(d.changed.size(), 1u) << d.changed.size() << " changed, the first "
                                  << (d.changed.empty() ? "" : d.changed[0].element.name);
  EXPECT_EQ(d.changed[0].element.globalId, guid(touched));
  EXPECT_EQ(d.changed[0].element.type, std::string(touched.type()));
  EXPECT_EQ(d.changed[0].changes, GetParam().expected);
  EXPECT_EQ(diffReadHashed(base(), edited), json(d));
  // The swapped direction is checked too, so the edited file is also read as the older one.
  EXPECT_EQ(diffReadHashed(edited, base()), json(diffFiles(edited, base())));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DiffEdit,
    ::testing::Values(
        Edit{"MovedBeam",
             [](File& f) {
               // Storeys repeat the names, so this is the first Beam_2 only; its namesakes on the
               // other storeys must stay unreported. Location gets a new point, which leaves the
               // old one intact for whatever else refers to it.
               const Entity b = named(f, "Beam_2");
               b.get("ObjectPlacement")
                   .as_entity()
                   .get("RelativePlacement")
                   .as_entity()
                   .set("Location",
                        f.create("IfcCartesianPoint", {std::vector<double>{0, 10, 2700}}));
               return b;
             },
             {"placement"}},
        Edit{"DeeperSection",
             [](File& f) {
               const Entity b = named(f, "Beam_2");
               // The profile name and XDim are carried over, so the depth, 50 more than before, is
               // the only difference in the section.
               const Entity old = bodyItem(b).get("SweptArea").as_entity();
               bodyItem(b).set("SweptArea",
                               f.create("IfcRectangleProfileDef",
                                        {"AREA", old.get("ProfileName"), nullptr, old.get("XDim"),
                                         old.get("YDim").as_real() + 50}));
               return b;
             },
             {"shape"}},
        Edit{"Renamed",
             [](File& f) {
               const Entity c = named(f, "Column_11");
               c.set("Name", "Column_11a");
               return c;
             },
             {"name"}},
        Edit{"Described",
             [](File& f) {
               const Entity w = named(f, "Wall_41");
               w.set("Description", "load bearing");
               return w;
             },
             {"description"}},
        Edit{"OtherPredefinedType",
             [](File& f) {
               // The entity stays an IfcBeam; a different PredefinedType alone is enough to be
               // reported as "type".
               const Entity b = named(f, "Beam_2");
               b.set("PredefinedType", "JOIST");
               return b;
             },
             {"type"}},
        Edit{"OtherMaterial",
             [](File& f) {
               const Entity b = named(f, "Beam_2");
               setMaterial(f, b, f.create("IfcMaterial", {"S355", nullptr, "steel"}));
               return b;
             },
             {"material"}},
        Edit{"OtherMaterialThroughAProfileSetUsage",
             [](File& f) {
               // The usage carries the beam's own profile, so nothing but the material differs,
               // and the wrapping must not show up as a change of shape.
               const Entity b = named(f, "Beam_2");
               setMaterial(f, b,
                           profileUsage(f, f.create("IfcMaterial", {"C40", nullptr, "concrete"}),
                                        bodyItem(b).get("SweptArea").as_entity()));
               return b;
             },
             {"material"}},
        Edit{"PropertyValue",
             [](File& f) {
               const Entity b = named(f, "Beam_2");
               setSectionType(f, b, 2);
               return b;
             },
             {"structifc_Member.SectionType"}},
        Edit{"PropertyOfItsType",
             [](File& f) {
               // The set exists on the type, yet the change is named like one of the beam's own
               // properties. Gaining a type is not reported in itself, only the property that
               // comes with it.
               const Entity b = named(f, "Beam_2");
               giveType(f, b, "Pset_BeamCommon", "Span",
                        Attr::typed("IfcPositiveLengthMeasure", 6300.0));
               return b;
             },
             {"Pset_BeamCommon.Span"}},
        Edit{"SeveralAtOnceInTheirOrder",
             [](File& f) {
               // The edits are made in the order property, name, placement, while the report lists
               // placement, name, property: its order does not follow that of the edits.
               const Entity b = named(f, "Beam_2");
               setSectionType(f, b, 2);
               b.set("Name", "Beam_2a");
               const Entity axes =
                   b.get("ObjectPlacement").as_entity().get("RelativePlacement").as_entity();
               std::vector<double> x =
                   axes.get("RefDirection").as_entity().get("DirectionRatios").as_reals();
               // Reversing the local x axis, for example (1, 0, 0) to (-1, 0, 0), turns the beam
               // by 180 degrees about its own z axis. Location stays, so this covers a placement
               // that differs in rotation alone.
               for (double& c : x) c = -c;
               // A new direction instead of new ratios on the old one, which other placements may
               // share.
               axes.set("RefDirection", f.create("IfcDirection", {x}));
               return b;
             },
             {"placement", "name", "structifc_Member.SectionType"}}),
    [](const ::testing::TestParamInfo<Edit>& p) { return std::string(p.param.label); });

struct Rewrite {
  const char* label;
  // Returns no element, unlike Edit::apply, because nothing may be reported afterwards.
  std::function<void(File&)> apply;
};

class DiffRewrite : public ::testing::TestWithParam<Rewrite> {};

TEST_P(DiffRewrite, SaysTheSameAndReportsNothing) {
  File rewritten = base().clone();
  GetParam().apply(rewritten);
  const DiffResult d = diffFiles(base(), rewritten);
  // On failure the message names the first changed element and its first change, which usually
  // points at the rewriting that was not seen through.
  EXPECT_TRUE(d.empty()) << d.added.size() << " added, " << d.removed.size() << " removed, "
                         << d.changed.size() << " changed"
                         << (d.changed.empty() ? ""
                                               : ", first " + d.changed[0].element.name + ": " +
                                                     d.changed[0].changes[0]);
  EXPECT_EQ(diffReadHashed(base(), rewritten), json(d));
}

INSTANTIATE_TEST_SUITE_P(
    Rewrites, DiffRewrite,
    ::testing::Values(
        Rewrite{"SharedDirectionWrittenTwice",
                [](File& f) {
                  // The copy has the same ratios under another instance number, so directions have
                  // to be compared by what they hold and not by which instance they are.
                  const Entity item = bodyItem(named(f, "Beam_2"));
                  item.set(
                      "ExtrudedDirection",
                      f.create("IfcDirection",
                               {item.get("ExtrudedDirection").as_entity().get("DirectionRatios")}));
                }},
        Rewrite{"PlacementInWorldCoordinates",
                [](File& f) {
                  // The same world transform, written relative to nothing.
                  const Entity b = named(f, "Beam_2");
                  const Transform world =
                      *PlacementResolver(f).resolve(b.get("ObjectPlacement").as_entity());
                  // Three consecutive numbers of the transform make one axis: x starts at 0 and z
                  // at 6, and the origin is at 9 to 11. The y axis at 3 is not written, since
                  // IfcAxis2Placement3D derives it from the other two.
                  const auto dir = [&](int i) {
                    return f.create("IfcDirection",
                                    {std::vector<double>{world[i], world[i + 1], world[i + 2]}});
                  };
                  const Entity axes =
                      f.create("IfcAxis2Placement3D",
                               {f.create("IfcCartesianPoint",
                                         {std::vector<double>{world[9], world[10], world[11]}}),
                                dir(6), dir(0)});
                  b.set("ObjectPlacement", f.create("IfcLocalPlacement", {nullptr, axes}));
                }},
        Rewrite{"SameMaterialThroughAProfileSetUsage",
                [](File& f) {
                  const Entity b = named(f, "Beam_2");
                  // materialOf yields the material itself, whatever form the association has. Its
                  // three attributes are copied to a new instance, so only the way to the material
                  // differs, not what it says.
                  const Entity old =
                      materialOf(relationOf(f, "IfcRelAssociatesMaterial", "RelatedObjects", b)
                                     .get("RelatingMaterial")
                                     .as_entity());
                  const Entity same =
                      f.create("IfcMaterial",
                               {old.get("Name"), old.get("Description"), old.get("Category")});
                  setMaterial(f, b,
                              profileUsage(f, same, bodyItem(b).get("SweptArea").as_entity()));
                }},
        Rewrite{"TypePropertyHiddenByTheOccurrences",
                [](File& f) {
                  // The beam's own SectionType takes precedence over the type's 7, so its
                  // effective value does not change. PropertyOfItsType is the opposite case, where
                  // the beam has no such property itself.
                  giveType(f, named(f, "Beam_2"), "structifc_Member", "SectionType",
                           Attr::typed("IfcInteger", 7));
                }}),
    [](const ::testing::TestParamInfo<Rewrite>& p) { return std::string(p.param.label); });

// The STEP text with every instance renamed (#n becomes #(count + 1 - n)) and the data lines
// in reverse order.
std::string renumbered(const std::string& text, std::size_t count) {
  // Matches the number an instance is defined by as well as references to it, so both are renamed
  // alike and the links hold.
  const std::regex ref("#([0-9]+)");
  const auto rename = [&](const std::string& line) {
    std::string out;
    auto last = line.cbegin();
    for (std::sregex_iterator it(line.begin(), line.end(), ref), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      // With a count of 3, #1 becomes #3, #2 stays and #3 becomes #1. The instances have to be
      // numbered from 1 to count without gaps, or names would fall outside that range.
      out += "#" + std::to_string(count + 1 - std::stoul((*it)[1].str()));
      last = (*it)[0].second;
    }
    return out.append(last, line.cend());
  };
  std::string head, tail;
  std::vector<std::string> data;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at + 1);
    at = end == std::string::npos ? text.size() : end + 1;
    // Counts on one instance per line. Other lines belong to the head until the first instance has
    // been seen, and to the tail from then on.
    if (!line.empty() && line[0] == '#')
      data.push_back(rename(line));
    else
      (data.empty() ? head : tail) += line;
  }
  std::string out = head;
  // Reversing the lines as well puts the new numbers in ascending order again, but a reference
  // that pointed back to an earlier line now points forward to a later one.
  for (auto it = data.rbegin(); it != data.rend(); ++it) out += *it;
  return out + tail;
}

TEST(Diff, TheSameFileNumberedAndOrderedOtherwiseIsEqual) {
  const std::string text = base().to_string();
  const File other = File::read(renumbered(text, base().size()));
  // These two assertions make sure that the text and the first instance really differ; otherwise
  // the equality below would prove nothing.
  ASSERT_NE(other.to_string(), text);
  ASSERT_NE(other.at(0).type(), base().at(0).type());
  EXPECT_TRUE(diffFiles(base(), other).empty());
  EXPECT_TRUE(diffFiles(other, File::read(text)).empty());
  EXPECT_EQ(diffReadHashed(base(), other), json(DiffResult{}));
}

TEST(Diff, AnAddedElementIsAddedAndRemovedTheOtherWayRound) {
  File grown = base().clone();
  const Entity model = named(grown, "Beam_2");
  // The new beam borrows the placement and representation of Beam_2, so its GlobalId and name are
  // what set it apart. It must be reported as added even though an equal body already stands in
  // the same place.
  const Entity beam = grown.create(
      "IfcBeam", {"0New0000000000000000001", history(grown), "Beam_99", nullptr, nullptr,
                  model.get("ObjectPlacement"), model.get("Representation"), nullptr, "BEAM"});
  const Entity contained =
      relationOf(grown, "IfcRelContainedInSpatialStructure", "RelatedElements", model);
  // The beam joins the storey's containment relation like the exported ones. That changes a
  // relation the other elements share, and none of them may be reported as changed for it.
  std::vector<Entity> elements = contained.get("RelatedElements").as_entities();
  elements.push_back(beam);
  contained.set("RelatedElements", Attr(elements));

  const DiffResult added = diffFiles(base(), grown);
  ASSERT_EQ(added.added.size(), 1u);
  EXPECT_EQ(added.added[0].globalId, "0New0000000000000000001");
  EXPECT_EQ(added.added[0].type, "IfcBeam");
  EXPECT_EQ(added.added[0].name, "Beam_99");
  EXPECT_TRUE(added.removed.empty());
  EXPECT_TRUE(added.changed.empty());

  const DiffResult removed = diffFiles(grown, base());
  ASSERT_EQ(removed.removed.size(), 1u);
  EXPECT_EQ(removed.removed[0].globalId, "0New0000000000000000001");
  EXPECT_TRUE(removed.added.empty());
  EXPECT_TRUE(removed.changed.empty());
  EXPECT_EQ(diffReadHashed(base(), grown), json(added));
}

TEST(Diff, ListsAreSortedByTypeThenNameThenGlobalId) {
  File renamed = base().clone();
  // Touching every element puts them all in one list, which gives the sorting the most to do.
  for (const Entity& e : renamed.by_type("IfcElement")) e.set("Description", "x");
  const DiffResult d = diffFiles(base(), renamed);
  ASSERT_EQ(d.changed.size(), base().by_type("IfcElement").size());
  for (std::size_t i = 1; i < d.changed.size(); ++i) {
    const DiffElement& a = d.changed[i - 1].element;
    const DiffElement& b = d.changed[i].element;
    // Strictly less, so an element listed twice would fail as well. GlobalId has to settle ties,
    // because the same type and name occur on several storeys.
    EXPECT_TRUE(std::tie(a.type, a.name, a.globalId) < std::tie(b.type, b.name, b.globalId))
        << a.name << " before " << b.name;
  }
}

TEST(Diff, AGlobalIdTwiceInOneFileIsRefusedNamingIt) {
  File twice = base().clone();
  const std::string id = guid(named(twice, "Beam_1"));
  // Beam_2 takes over the id of Beam_1, which leaves no single element for that id to be paired
  // with.
  named(twice, "Beam_2").set("GlobalId", id);
  // Caught by hand because the exception's id and message are checked too. FAIL covers the case
  // where nothing is thrown.
  try {
    diffFiles(base(), twice);
    FAIL() << "no error";
  } catch (const DuplicateGlobalId& e) {
    EXPECT_EQ(e.globalId(), id);
    EXPECT_NE(std::string(e.what()).find("GlobalId " + id + " occurs twice"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace structifc::testing
