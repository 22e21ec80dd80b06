// Validating a file as it is read (each instance checked as it is settled, the values no
// later rule reads dropped) finds what reading it whole and validating finds, in the same
// order, and throws the same read errors.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc::ifc {
namespace {

// What validate() of the whole file read says: its problems, or the read error as the one.
Validated wholeRead(const std::string& text) {
  // The read and the check share one try because either may end in the answer: a StepError becomes
  // a result of 0 entities and its message as the sole problem, so a case that cannot be read is
  // compared with the same code as one that can.
  try {
    const File f = File::read(text);
    return {f.size(), validate(f)};
  } catch (const StepError& e) {
    return {0, {e.what()}};
  }
}

// The same through validateFile() of the text written to a file.
Validated checkedAsRead(const std::string& text) {
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's file; within a process the calls follow one another and reuse the path.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("validate_file_test_" + std::to_string(::getpid()) + ".ifc");
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // closed before validateFile() opens the path. A named stream would still be open then. Binary
  // mode keeps the line ends as written.
  std::ofstream(path, std::ios::binary) << text;
  Validated v;
  try {
    v = validateFile(path.string());
  } catch (const StepError& e) {
    // Same shape as in wholeRead(), or the comparison of a case that fails to read would differ
    // for no reason of the validator's.
    v = {0, {e.what()}};
  }
  // Reached after a StepError as well, since that was caught above, so a case with a read error
  // leaves no file behind for the next one.
  std::filesystem::remove(path);
  return v;
}

// Ends with the DATA line, so a case supplies nothing but instance lines and kTail closes the
// section. The schema named here is what lets the instances be read as IFC4.
constexpr const char* kHead =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
    "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n";
constexpr const char* kTail = "ENDSEC;\nEND-ISO-10303-21;\n";

// An owner history and a project, for the rooted instances of the cases.
constexpr const char* kProject =
    "#1=IFCPERSON($,'a',$,$,$,$,$,$);\n"
    "#2=IFCORGANIZATION($,'o',$,$,$);\n"
    "#3=IFCPERSONANDORGANIZATION(#1,#2,$);\n"
    "#4=IFCAPPLICATION(#2,'1','app','app');\n"
    "#5=IFCOWNERHISTORY(#3,#4,$,.ADDED.,$,$,$,1700000000);\n";

// No expected problems are written down: the whole read is the reference, and what is tested is
// that checking on the way in gives the same list. Whether a rule itself is right is left to the
// tests of validate().
TEST(ValidateFile, FindsWhatTheWholeFileReadFinds) {
  struct Case {
    const char* name;
    std::string data;
  };
  // Starts at the equals sign, so a case puts its own id in front; used as #10, #11 and #12 it
  // gives three beams sharing one GlobalId. The owner history #5 comes from kProject, which must
  // precede it in the case.
  const std::string beam = "=IFCBEAM('1EQKjLvL5N$OUKzaPOUj0l',#5,'B',$,$,$,$,$,.BEAM.);\n";
  // What varies is where a rule's inputs lie in the file. In the case of instances further on, #10
  // is read before the 2-D point #11 and the direction #12 that decide its rules, so its check has
  // to wait; in the case of instances before, the values must have been kept until #10 comes.
  const Case cases[] = {
      {"valid", std::string(kProject) + "#10" + beam},
      {"a GlobalId used twice by instances whose values are dropped",
       std::string(kProject) + "#10" + beam + "#11" + beam + "#12" + beam},
      {"a malformed GlobalId beside other problems of the instance",
       std::string(kProject) + "#10=IFCBEAM('bad',$,'B',$,$,$,$,$,.USERDEFINED.);\n"},
      {"placements relative to each other in a cycle, through one further on",
       "#10=IFCLOCALPLACEMENT(#11,#20);\n#11=IFCLOCALPLACEMENT(#10,#20);\n"
       "#20=IFCAXIS2PLACEMENT3D(#21,$,$);\n#21=IFCCARTESIANPOINT((0.,0.,0.));\n"},
      {"a rule reading instances further on",
       "#10=IFCAXIS2PLACEMENT3D(#11,#12,#12);\n#11=IFCCARTESIANPOINT((0.,0.));\n"
       "#12=IFCDIRECTION((0.,0.,1.));\n"},
      {"a rule reading, through an instance before, one further on",
       std::string(kProject) + "#11=IFCPRODUCTDEFINITIONSHAPE($,$,(#12));\n" +
           "#10=IFCBEAM('1EQKjLvL5N$OUKzaPOUj0l',#5,'B',$,$,$,#11,$,.BEAM.);\n" +
           "#12=IFCSHAPEREPRESENTATION(#13,'Body','SweptSolid',(#14));\n" +
           "#13=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,$,#15,$);\n" +
           "#14=IFCEXTRUDEDAREASOLID(#16,$,#17,1.);\n" +
           "#15=IFCAXIS2PLACEMENT3D(#18,$,$);\n#16=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,1.,1.);\n" +
           "#17=IFCDIRECTION((0.,0.,1.));\n#18=IFCCARTESIANPOINT((0.,0.,0.));\n"},
      {"a rule reading instances before, whose values are kept",
       "#11=IFCCARTESIANPOINT((0.,0.));\n#12=IFCDIRECTION((0.,0.,0.));\n"
       "#13=IFCDIRECTION((0.,0.,2.));\n#10=IFCAXIS2PLACEMENT3D(#11,#12,#13);\n"
       "#14=IFCEXTRUDEDAREASOLID(#15,$,#12,1.);\n"
       "#15=IFCRECTANGLEPROFILEDEF(.CURVE.,$,$,1.,1.);\n"},
      {"two property sets of one name for one object, and a property named twice",
       std::string(kProject) + "#10" + beam +
           "#20=IFCPROPERTYSINGLEVALUE('P',$,IFCLABEL('v'),$);\n"
           "#21=IFCPROPERTYSET('2EQKjLvL5N$OUKzaPOUj0l',#5,'S',$,(#20,#20));\n"
           "#22=IFCPROPERTYSET('3EQKjLvL5N$OUKzaPOUj0l',#5,'S',$,(#20));\n"
           "#23=IFCRELDEFINESBYPROPERTIES('0EQKjLvL5N$OUKzaPOUj0l',#5,$,$,(#10),#21);\n"
           "#24=IFCRELDEFINESBYPROPERTIES('0FQKjLvL5N$OUKzaPOUj0l',#5,$,$,(#10),#22);\n"},
      {"repeated property set names of one object, its relations collected out of file order",
       std::string(kProject) + "#10" + beam +
           "#40=IFCPROPERTYSINGLEVALUE('P',$,IFCLABEL('v'),$);\n"
           "#20=IFCPROPERTYSET('1AQKjLvL5N$OUKzaPOUj0l',#5,'B',$,(#40));\n"
           "#21=IFCPROPERTYSET('1BQKjLvL5N$OUKzaPOUj0l',#5,'B',$,(#40));\n"
           "#22=IFCPROPERTYSET('1CQKjLvL5N$OUKzaPOUj0l',#5,'A',$,(#40));\n"
           "#23=IFCPROPERTYSET('1DQKjLvL5N$OUKzaPOUj0l',#5,'A',$,(#40));\n"
           "#30=IFCRELDEFINESBYPROPERTIES('1FQKjLvL5N$OUKzaPOUj0l',#5,$,$,(#10),#24);\n"
           "#31=IFCRELDEFINESBYPROPERTIES('1GQKjLvL5N$OUKzaPOUj0l',#5,$,$,(#10),#22);\n"
           "#32=IFCRELDEFINESBYPROPERTIES('1HQKjLvL5N$OUKzaPOUj0l',#5,$,$,(#10),#23);\n"
           "#33=IFCRELDEFINESBYPROPERTIES('1IQKjLvL5N$OUKzaPOUj0l',#5,$,$,(#10),#21);\n"
           "#24=IFCPROPERTYSET('1EQKjLvL5N$OUKzaPOUj0l',#5,'B',$,(#40));\n"},
      {"an instance the direct path leaves, referred to by one after it",
       "#10=IFCPIXELTEXTURE(.T.,.F.,$,$,$,1,1,8,(\"0FF\"));\n"
       "#11=IFCSURFACESTYLEWITHTEXTURES((#10));\n"
       "#12=IFCSURFACESTYLEWITHTEXTURES((#10,#13));\n"
       "#13=IFCPIXELTEXTURE(.T.,.F.,$,$,$,1,1,8,(\"0FF\"));\n"},
      {"a problem of values before an instance that cannot be read",
       "#10=IFCAXIS2PLACEMENT3D(#11,$,$);\n#11=IFCCARTESIANPOINT((0.,0.));\n"
       "#12=IFCDIRECTION((0.,0.,0.);\n"},
      {"a reference of the wrong type further on",
       "#10=IFCAXIS2PLACEMENT3D(#11,#11,$);\n#11=IFCCARTESIANPOINT((0.,0.,0.));\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = kHead + c.data + kTail;
    const Validated whole = wholeRead(text), asRead = checkedAsRead(text);
    // The count is compared too, so an instance lost on the way is noticed even when it has no
    // problem. After a read error both sides hold 0.
    EXPECT_EQ(asRead.entities, whole.entities);
    EXPECT_EQ(asRead.problems, whole.problems);
    // The flag must stay false in these cases, the forward references, the cycle and the read
    // errors included, so equal results reached with it set would still fail here.
    EXPECT_FALSE(asRead.readAgain);
  }
}

// Calls validateFile() directly because checkedAsRead() writes its file first and so cannot show
// what happens when there is none.
TEST(ValidateFile, AFileThatCannotBeOpenedIsAnError) {
  EXPECT_THROW(validateFile("/nonexistent/file.ifc"), Error);
}

}  // namespace
}  // namespace structifc::ifc
