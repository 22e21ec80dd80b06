// A file read for comparing by value: the instances it reduces to hashes hash as in the
// whole file, a hasher started from those hashes answers as one of the whole file does
// (cycles included), the types kept keep their values, and read errors are the same.

#include "ifc/hashed_read.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/canonical_hash.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {
namespace {

constexpr const char* kHead =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
    "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n";
constexpr const char* kTail = "ENDSEC;\nEND-ISO-10303-21;\n";

// Geometry shared and not, a product written before its placement and shape (references
// further on), a property set, and a cycle of boolean operands.
constexpr const char* kData =
    "#1=IFCCARTESIANPOINT((0.,0.,0.));\n"
    "#2=IFCDIRECTION((0.,0.,1.));\n"
    "#3=IFCDIRECTION((1.,0.,0.));\n"
    "#4=IFCAXIS2PLACEMENT3D(#1,#2,#3);\n"
    "#5=IFCLOCALPLACEMENT($,#4);\n"
    "#6=IFCBEAM('2O2Fr$t4X7Zf8NOew3FLOH',$,'B1',$,$,#9,#13,$,.BEAM.);\n"
    "#7=IFCCARTESIANPOINT((1000.,0.,0.));\n"
    "#8=IFCAXIS2PLACEMENT3D(#7,#2,#3);\n"
    "#9=IFCLOCALPLACEMENT(#5,#8);\n"
    "#10=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,300.,600.);\n"
    "#11=IFCEXTRUDEDAREASOLID(#10,$,#2,6000.);\n"
    "#12=IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#11,#20));\n"
    "#13=IFCPRODUCTDEFINITIONSHAPE($,$,(#12));\n"
    "#14=IFCPROPERTYSINGLEVALUE('Reference',$,IFCIDENTIFIER('R1'),$);\n"
    "#15=IFCPROPERTYSET('1O2Fr$t4X7Zf8NOew3FLOH',$,'Pset_BeamCommon',$,(#14));\n"
    "#16=IFCRELDEFINESBYPROPERTIES('3O2Fr$t4X7Zf8NOew3FLOH',$,$,$,(#6),#15);\n"
    "#17=IFCEXTRUDEDAREASOLID(#10,$,#2,3000.);\n"
    "#18=IFCBOOLEANRESULT(.UNION.,#17,#19);\n"
    "#19=IFCBOOLEANRESULT(.UNION.,#18,#17);\n"
    "#20=IFCBOOLEANRESULT(.DIFFERENCE.,#19,#11);\n";

struct TempFile {
  explicit TempFile(const std::string& text)
      : path(std::filesystem::temp_directory_path() /
             ("hashed_read_test_" + std::to_string(::getpid()) + ".ifc")) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~TempFile() { std::filesystem::remove(path); }
  std::filesystem::path path;
};

constexpr std::string_view kKeep[] = {"IfcElement", "IfcObjectPlacement", "IfcCartesianPoint",
                                      "IfcDirection", "IfcAxis2Placement3D"};

TEST(HashedRead, DropsTheRestToHashesThatAnswerAsTheWholeFile) {
  const std::string text = std::string(kHead) + kData + kTail;
  const TempFile file(text);
  const HashedRead read = readHashed(file.path.string(), 1, kKeep);
  const File whole = File::read(text);
  ASSERT_EQ(read.file.size(), whole.size());

  // The profile and the solid before the representation that uses them are settled and
  // dropped; the booleans in a cycle never are.
  CanonicalHasher wholeHasher(whole);
  for (const std::uint32_t i : {9u, 10u}) {  // #10 and #11
    ASSERT_NE(read.hashes.at(i), 0u) << "#" << i + 1;
    EXPECT_EQ(read.hashes[i], wholeHasher.entity(whole.at(i))) << "#" << i + 1;
  }
  for (const std::uint32_t i : {17u, 18u, 19u}) EXPECT_EQ(read.hashes.at(i), 0u) << "#" << i + 1;

  // Asked in the same order, a hasher of the read answers as one of the whole file, the
  // cycle's fixed values included.
  CanonicalHasher fromRead(read.file, read.hashes);
  CanonicalHasher fresh(whole);
  for (const std::uint32_t i : {19u, 12u, 0u, 15u, 5u}) {
    EXPECT_EQ(fromRead.entity(read.file.at(i)), fresh.entity(whole.at(i))) << "#" << i + 1;
    EXPECT_EQ(fromRead.attribute(read.file.at(i), 0), fresh.attribute(whole.at(i), 0));
  }

  // The types kept keep their values; every instance its id and type.
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(read.file.at(i).id(), whole.at(i).id());
    EXPECT_EQ(read.file.at(i).type(), whole.at(i).type());
  }
  EXPECT_EQ(read.file.at(5).get("Name").as_text(), "B1");
  EXPECT_EQ(read.file.at(6).get("Coordinates").as_reals(), (std::vector<double>{1000, 0, 0}));
  EXPECT_EQ(read.file.at(8).get("PlacementRelTo").as_entity().id(), 5u);
}

TEST(HashedRead, OnMoreThreadsKeepsEverything) {
  const std::string text = std::string(kHead) + kData + kTail;
  const TempFile file(text);
  const HashedRead read = readHashed(file.path.string(), 2, kKeep);
  EXPECT_EQ(read.file.to_string(), File::read(text).to_string());
  for (const std::uint64_t h : read.hashes) EXPECT_EQ(h, 0u);
}

TEST(HashedRead, ThrowsWhatTheWholeReadThrows) {
  const std::string cases[] = {
      std::string(kHead) + "#1=IFCCARTESIANPOINT((0.,0.));\n#2=IFCPOLYLINE((#1,#3));\n" + kTail,
      std::string(kHead) + "#1=IFCCARTESIANPOINT((0.,0.);\n" + kTail,
      std::string(kHead) + "#1=IFCDIRECTION((1.,0.));\n#1=IFCDIRECTION((0.,1.));\n" + kTail,
  };
  for (const std::string& text : cases) {
    std::string whole, hashed;
    try {
      File::read(text);
    } catch (const StepError& e) {
      whole = e.what();
    }
    const TempFile file(text);
    try {
      readHashed(file.path.string(), 1, kKeep);
    } catch (const StepError& e) {
      hashed = e.what();
    }
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(hashed, whole);
  }
}

TEST(HashedRead, AnUnknownTypeToKeepIsRefusedNamingIt) {
  const TempFile file(std::string(kHead) + kTail);
  constexpr std::string_view keep[] = {"IfcNoSuchThing"};
  try {
    readHashed(file.path.string(), 1, keep);
    FAIL() << "no error";
  } catch (const SchemaError& e) {
    EXPECT_NE(std::string(e.what()).find("IfcNoSuchThing"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace structifc::ifc
