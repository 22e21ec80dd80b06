// The take-off against the quantities the file states: totals, groups, units, and the
// command's CSV and exit codes.

#include "export/takeoff.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "export_fixture.hpp"

namespace structifc::testing {
namespace {

using ifc::Attr;
using ifc::Entity;
using ifc::File;

// A file as another tool might write it: millimetres with no area, volume or mass unit, two
// storeys listed out of elevation order, an assembly of two beams in the upper one whose
// material is the assembly's, a wall with a layer set and net side area, an opening (not
// counted), and a quantity set that is not a base one (ignored).
constexpr const char* kForeign = R"(ISO-10303-21;
HEADER;
FILE_DESCRIPTION((''),'2;1');
FILE_NAME('x.ifc','2024-01-01T00:00:00',(''),(''),'','','');
FILE_SCHEMA(('IFC4'));
ENDSEC;
DATA;
#1=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);
#2=IFCUNITASSIGNMENT((#1));
#3=IFCPROJECT('0000000000000000000001',$,'P',$,$,$,$,$,#2);
#10=IFCBUILDINGSTOREY('0000000000000000000010',$,'Upper',$,$,$,$,$,.ELEMENT.,3000.);
#11=IFCBUILDINGSTOREY('0000000000000000000011',$,'Ground',$,$,$,$,$,.ELEMENT.,0.);
#20=IFCELEMENTASSEMBLY('0000000000000000000020',$,'A',$,$,$,$,$,$,.GIRDER.);
#21=IFCBEAM('0000000000000000000021',$,'B1',$,$,$,$,$,.BEAM.);
#22=IFCBEAM('0000000000000000000022',$,'B2',$,$,$,$,$,.BEAM.);
#23=IFCWALL('0000000000000000000023',$,'W',$,$,$,$,$,.STANDARD.);
#24=IFCOPENINGELEMENT('0000000000000000000024',$,'O',$,$,$,$,$,.OPENING.);
#30=IFCRELAGGREGATES('0000000000000000000030',$,$,$,#20,(#21,#22));
#31=IFCRELCONTAINEDINSPATIALSTRUCTURE('0000000000000000000031',$,$,$,(#20),#10);
#32=IFCRELCONTAINEDINSPATIALSTRUCTURE('0000000000000000000032',$,$,$,(#23,#24),#11);
#40=IFCQUANTITYVOLUME('NetVolume',$,$,2.E9,$);
#41=IFCQUANTITYVOLUME('GrossVolume',$,$,3.E9,$);
#42=IFCQUANTITYWEIGHT('GrossWeight',$,$,1500.,$);
#43=IFCELEMENTQUANTITY('0000000000000000000043',$,'Qto_BeamBaseQuantities',$,$,(#40,#41,#42));
#44=IFCRELDEFINESBYPROPERTIES('0000000000000000000044',$,$,$,(#21,#22),#43);
#45=IFCQUANTITYVOLUME('GrossVolume',$,$,5.E9,$);
#46=IFCQUANTITYAREA('GrossSideArea',$,$,9.E6,$);
#47=IFCQUANTITYAREA('NetSideArea',$,$,8.E6,$);
#48=IFCELEMENTQUANTITY('0000000000000000000048',$,'Qto_WallBaseQuantities',$,$,(#45,#46,#47));
#49=IFCQUANTITYVOLUME('GrossVolume',$,$,7.E12,$);
#50=IFCELEMENTQUANTITY('0000000000000000000050',$,'MyQuantities',$,$,(#49));
#51=IFCRELDEFINESBYPROPERTIES('0000000000000000000051',$,$,$,(#23),#48);
#52=IFCRELDEFINESBYPROPERTIES('0000000000000000000052',$,$,$,(#23,#24),#50);
#60=IFCMATERIAL('Steel',$,$);
#61=IFCRELASSOCIATESMATERIAL('0000000000000000000061',$,$,$,(#20),#60);
#62=IFCMATERIAL('Brick',$,$);
#63=IFCMATERIAL('Plaster',$,$);
#64=IFCMATERIALLAYER(#62,200.,$,$,$,$,$);
#65=IFCMATERIALLAYER(#63,10.,$,$,$,$,$);
#66=IFCMATERIALLAYERSET((#64,#65),$,$);
#67=IFCMATERIALLAYERSETUSAGE(#66,.AXIS2.,.POSITIVE.,0.,$);
#68=IFCRELASSOCIATESMATERIAL('0000000000000000000068',$,$,$,(#23),#67);
#70=IFCPROPERTYSINGLEVALUE('Reference',$,IFCIDENTIFIER('HEA200'),$);
#71=IFCPROPERTYSET('0000000000000000000071',$,'Pset_BeamCommon',$,(#70));
#72=IFCRELDEFINESBYPROPERTIES('0000000000000000000072',$,$,$,(#21),#71);
ENDSEC;
END-ISO-10303-21;
)";

// One wanted row. The group holds one text per key, in the order the keys were passed; volume is
// in m3, area in m2 and weight in tonnes. The weighed flag tells a weight of 0 from a weight no
// element states.
struct Expected {
  std::vector<std::string> group;
  std::size_t elements;
  double volume, area, weight;
  bool weighed;
};

void expectRows(const Takeoff& t, const std::vector<Expected>& want) {
  // A fatal check, because the loop indexes t.rows by the size of want and would read past the end
  // if rows were missing. It leaves only this helper, so the calling test goes on to its next key.
  ASSERT_EQ(t.rows.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const TakeoffRow& r = t.rows[i];
    const Expected& w = want[i];
    // Names the row by its first key when a check fails. Calling front() on an empty vector is
    // undefined, hence the test for a group without keys.
    SCOPED_TRACE(w.group.empty() ? "" : w.group.front());
    EXPECT_EQ(r.group, w.group);
    EXPECT_EQ(r.totals.elements, w.elements);
    EXPECT_DOUBLE_EQ(r.totals.volume, w.volume);
    EXPECT_DOUBLE_EQ(r.totals.area, w.area);
    EXPECT_DOUBLE_EQ(r.totals.weight, w.weight);
    // The totals keep a number here, but only whether it is above zero is compared.
    EXPECT_EQ(r.totals.weighed > 0, w.weighed);
  }
}

TEST(Takeoff, GroupsAForeignFileByEachKey) {
  // With only a length unit given, areas and volumes follow from the millimetre and masses are
  // taken as kilograms: 2.E9 mm3 is 2 m3, 8.E6 mm2 is 8 m2 and 1500. is 1.5 t. The storey rows
  // come by elevation, so Ground at 0 precedes Upper at 3000 although the file lists Upper first.
  const File file = File::read(kForeign);
  // Beams: NetVolume 2 m3 each over GrossVolume, 1.5 t each; the wall: GrossVolume 5 m3,
  // NetSideArea 8 m2 over GrossSideArea.
  expectRows(takeOff(file, {TakeoffKey::Storey}),
             {{{"Ground"}, 1, 5.0, 8.0, 0.0, false}, {{"Upper"}, 2, 4.0, 0.0, 3.0, true}});
  // The beams have no material relation of their own; Steel is tied to #20 and reaches them
  // through the aggregation. The wall's two layers make one group, joined in layer order.
  expectRows(takeOff(file, {TakeoffKey::Material}),
             {{{"Brick / Plaster"}, 1, 5.0, 8.0, 0.0, false}, {{"Steel"}, 2, 4.0, 0.0, 3.0, true}});
  // The assembly gets no row of its own: only its two parts count, so nothing is taken twice.
  expectRows(takeOff(file, {TakeoffKey::Type}),
             {{{"IfcBeam"}, 2, 4.0, 0.0, 3.0, true}, {{"IfcWall"}, 1, 5.0, 8.0, 0.0, false}});
  // Only B1 carries a Reference. B2 and the wall share the "(none)" row: 2 + 5 = 7 m3, and the row
  // counts as weighed though only B2 states a weight. That row comes last, although "(" sorts
  // before "H" in plain text order.
  expectRows(takeOff(file, {TakeoffKey::Section}),
             {{{"HEA200"}, 1, 2.0, 0.0, 1.5, true}, {{"(none)"}, 2, 7.0, 8.0, 1.5, true}});
  expectRows(takeOff(file, {TakeoffKey::Storey, TakeoffKey::Type}),
             {{{"Ground", "IfcWall"}, 1, 5.0, 8.0, 0.0, false},
              {{"Upper", "IfcBeam"}, 2, 4.0, 0.0, 3.0, true}});
  // Without keys only the total matters here: 2 + 2 + 5 = 9 m3 and 1.5 + 1.5 = 3 t. If the wall's
  // MyQuantities were counted, its 7.E12 mm3 would add 7000 m3.
  const Takeoff all = takeOff(file, {});
  EXPECT_EQ(all.lengthUnit, "mm");
  EXPECT_EQ(all.total.elements, 3u);
  EXPECT_DOUBLE_EQ(all.total.volume, 9.0);
  EXPECT_DOUBLE_EQ(all.total.weight, 3.0);
}

// Returns the first quantity of that name in the set, or nullopt, which keeps "not stated" apart
// from a stated 0. The value is read by position 3, after Name, Description and Unit, because the
// attribute's name differs between volume, area and weight quantities.
std::optional<double> quantity(const Entity& set, const std::string& name) {
  for (const Entity q : set.get("Quantities").as_entities())
    if (q.get("Name").as_text() == name) return q.get(3).as_real();
  return std::nullopt;
}

// The wanted sums are built by walking the relations directly, not through takeOff, so two
// separate routes are compared. No unit is converted, which relies on the export stating m3 and
// m2.
TEST(Takeoff, TotalsOfAnExportAreTheSumsOfItsElementsQuantities) {
  const ExportResult r = fixedExport(fixtureModel("frame.json"));
  double volume = 0, area = 0;
  std::size_t quantified = 0;
  for (const Entity rel : r.file->by_type("IfcRelDefinesByProperties")) {
    const Entity set = rel.get("RelatingPropertyDefinition").as_entity();
    // The same relation type also attaches property sets, which hold no quantities.
    if (!set.is_a("IfcElementQuantity")) continue;
    for (const Entity e : rel.get("RelatedObjects").as_entities()) {
      // Counts pairs of element and quantity set, so an element with two such sets would count
      // twice here.
      ++quantified;
      // The net volume wins and the gross one only fills in when no net is stated; adding both
      // would count the same body twice.
      volume += quantity(set, "NetVolume").value_or(quantity(set, "GrossVolume").value_or(0));
      if (e.is_a("IfcSlab")) area += quantity(set, "NetArea").value_or(0);
      if (e.is_a("IfcWall")) area += quantity(set, "NetSideArea").value_or(0);
    }
  }
  // Guards against an empty comparison: with no quantities found, both sides would be 0 and the
  // checks below would pass without testing anything.
  ASSERT_GT(quantified, 10u);
  ASSERT_GT(area, 0.0);
  const Takeoff t = takeOff(*r.file, {TakeoffKey::Storey});
  // The tolerance is relative because the two sides may add the same numbers in a different order
  // and so round differently.
  EXPECT_NEAR(t.total.volume, volume, 1e-9 * volume);
  EXPECT_NEAR(t.total.area, area, 1e-9 * area);
  // Every element with quantities is counted once, and the storeys share out the totals.
  EXPECT_GE(t.total.elements, quantified);
  // Expects as many rows as storeys, so an extra group for elements outside any storey would show
  // up here.
  ASSERT_EQ(t.rows.size(), r.file->by_type("IfcBuildingStorey").size());
  double rows = 0;
  std::size_t counted = 0;
  for (const TakeoffRow& row : t.rows) {
    rows += row.totals.volume;
    counted += row.totals.elements;
  }
  EXPECT_NEAR(rows, volume, 1e-9 * volume);
  EXPECT_EQ(counted, t.total.elements);
}

TEST(Takeoff, RefusesAnUnknownKey) {
  EXPECT_THROW(parseTakeoffKey("colour"), ValueError);
  EXPECT_EQ(parseTakeoffKey("section"), TakeoffKey::Section);
}

// The code stays -1 when the command could not be started or did not exit normally. No real exit
// code is negative, so such a run fails every check on 0 or 2.
struct CommandRun {
  int code = -1;
  std::string out;
};

// The arguments go through the shell as they are, so callers must put paths in single quotes.
// Error output is discarded, and out holds standard output only.
CommandRun run(const std::string& args) {
  CommandRun r;
  std::FILE* p =
      ::popen((std::string(STRUCTIFC_BINARY) + " takeoff " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reads to the end before pclose, so the command is not cut off while still writing. The buffer
  // has no terminating zero, hence the append by length.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int status = ::pclose(p);
  // pclose gives a wait status, not the exit code itself, so the code must be unpacked; a command
  // killed by a signal has none and gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(TakeoffCommand, WritesCsvAndExitsTwoOnBadInput) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("takeoff_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "foreign.ifc").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the command opens it.
  std::ofstream(path) << kForeign;

  const CommandRun csv = run("'" + path + "' --by storey --by material --csv");
  EXPECT_EQ(csv.code, 0);
  // Ground's weight is blank because no element there states one, while Upper's area is a plain 0.
  // The total row fills the first key column and leaves the second empty, keeping the columns
  // aligned.
  EXPECT_EQ(csv.out,
            "storey,material,elements,volume_m3,area_m2,weight_t\n"
            "Ground,Brick / Plaster,1,5,8,\n"
            "Upper,Steel,2,4,0,3\n"
            "total,,3,9,8,3\n");
  const CommandRun table = run("'" + path + "' --by type");
  EXPECT_EQ(table.code, 0);
  EXPECT_NE(table.out.find("length unit mm"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("IfcWall"), std::string::npos) << table.out;

  // Broken in two ways: the type is not in the schema, and the data section is never closed. The
  // runs below then cover a missing file, an unknown key, a key option without a value, an unknown
  // option and no arguments.
  std::ofstream(dir / "broken.ifc") << "ISO-10303-21;\nDATA;\n#1=IFCNOTHING();\n";
  EXPECT_EQ(run("'" + (dir / "broken.ifc").string() + "'").code, 2);
  EXPECT_EQ(run("'" + (dir / "missing.ifc").string() + "'").code, 2);
  EXPECT_EQ(run("'" + path + "' --by colour").code, 2);
  EXPECT_EQ(run("'" + path + "' --by").code, 2);
  EXPECT_EQ(run("'" + path + "' --sum").code, 2);
  EXPECT_EQ(run("").code, 2);
  EXPECT_EQ(run("--help").code, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace structifc::testing
