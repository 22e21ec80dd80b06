// The validator on ranges made by append_copy: a copy checked through its original must still
// fail wherever it, or anything it refers to, is not what the original was.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ifc/file.hpp"
#include "ifc/guid.hpp"
#include "ifc/validate.hpp"

namespace structifc::ifc {
namespace {

Entity point(File& f, std::vector<double> c) {
  List l;
  for (const double d : c) l.emplace_back(d);
  return f.create("IfcCartesianPoint", {l});
}
Entity direction(File& f, std::vector<double> c) {
  List l;
  for (const double d : c) l.emplace_back(d);
  return f.create("IfcDirection", {l});
}
List ratios(std::vector<double> c) {
  List l;
  for (const double d : c) l.emplace_back(d);
  return l;
}

std::vector<std::string> guids(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(create_guid());
  return out;
}

// The ids of the instances the problems name, in order.
std::vector<std::uint32_t> named(const std::vector<std::string>& problems) {
  std::vector<std::uint32_t> ids;
  for (const std::string& p : problems) ids.push_back(std::stoul(p.substr(1)));
  return ids;
}

// A frame of one outside point and one outside direction, which copies redirect to others,
// then a range: a placement at the outside point, a line whose vector (made after the line,
// so the line refers forward) is along the outside direction, and a proxy at the placement.
struct Fixture {
  File f;
  Entity outsidePoint, outsideDirection, placement, axis, line, vector, proxy;
  std::size_t from = 0, to = 0;

  Fixture() {
    outsidePoint = point(f, {0, 0, 0});
    outsideDirection = direction(f, {1, 0, 0});
    from = f.size();
    axis = direction(f, {0, 0, 1});
    placement = f.create("IfcAxis2Placement3D", {outsidePoint, axis, direction(f, {1, 0, 0})});
    line = f.create("IfcLine", {point(f, {0, 0, 0}), nullptr});
    vector = f.create("IfcVector", {outsideDirection, 1.0});
    line.set("Dir", vector);
    proxy = f.create("IfcBuildingElementProxy");
    proxy.set("GlobalId", create_guid());
    proxy.set("ObjectPlacement", f.create("IfcLocalPlacement", {nullptr, placement}));
    to = f.size();
  }
  // Appends a copy of the range redirecting the outside instances to `p` and `d`.
  std::size_t copy(Entity p, Entity d) {
    const std::pair<std::uint32_t, std::uint32_t> moved[] = {{outsidePoint.index(), p.index()},
                                                             {outsideDirection.index(), d.index()}};
    const std::size_t base = f.size();
    f.append_copy(from, to, moved, guids(1));
    return base;
  }
  std::uint32_t idAt(std::size_t index) { return f.at(index).id(); }
  // A zero axis fails itself and the placement it belongs to: the ids of both in the range
  // starting at `base`.
  std::vector<std::uint32_t> zeroAxis(std::size_t base) {
    return {idAt(base + axis.index() - from), idAt(base + placement.index() - from)};
  }
};

TEST(ValidateCopies, ACopyFailsWhereItOrWhatItRefersToDiffers) {
  struct Case {
    const char* what;
    std::function<std::vector<std::uint32_t>(Fixture&)> act;  // the ids that must be named
  };
  const std::vector<Case> cases = {
      {"copies of a valid range",
       [](Fixture& x) {
         for (int k = 0; k < 3; ++k) x.copy(x.outsidePoint, x.outsideDirection);
         return std::vector<std::uint32_t>{};
       }},
      {"an original with a problem fails in every copy",
       [](Fixture& x) {
         x.axis.set("DirectionRatios", ratios({0, 0, 0}));
         std::vector<std::uint32_t> ids = x.zeroAxis(x.from);
         for (int k = 0; k < 2; ++k) {
           const std::vector<std::uint32_t> more =
               x.zeroAxis(x.copy(x.outsidePoint, x.outsideDirection));
           ids.insert(ids.end(), more.begin(), more.end());
         }
         return ids;
       }},
      {"a copy set afterwards",
       [](Fixture& x) {
         x.copy(x.outsidePoint, x.outsideDirection);
         const std::size_t base = x.copy(x.outsidePoint, x.outsideDirection);
         x.f.at(base + (x.axis.index() - x.from)).set("DirectionRatios", ratios({0, 0, 0}));
         return x.zeroAxis(base);
       }},
      {"an original set afterwards, its copies keeping the old value",
       [](Fixture& x) {
         x.copy(x.outsidePoint, x.outsideDirection);
         x.axis.set("DirectionRatios", ratios({0, 0, 0}));
         return x.zeroAxis(x.from);
       }},
      {"a placement redirected to a 2-D point",
       [](Fixture& x) {
         const Entity flat = point(x.f, {0, 0});
         const std::size_t base = x.copy(flat, x.outsideDirection);
         return std::vector<std::uint32_t>{x.idAt(base + (x.placement.index() - x.from))};
       }},
      {"a line whose vector, made after it, is redirected to a 2-D direction",
       [](Fixture& x) {
         const Entity flat = direction(x.f, {1, 0});
         const std::size_t base = x.copy(x.outsidePoint, flat);
         return std::vector<std::uint32_t>{x.idAt(base + (x.line.index() - x.from))};
       }},
      {"a copy rolled back and its place taken by instances without their GlobalId",
       [](Fixture& x) {
         const File::Mark m = x.f.mark();
         x.copy(x.outsidePoint, x.outsideDirection);
         x.f.rollback(m);
         std::vector<std::uint32_t> ids;
         for (std::size_t k = x.from; k < x.to; ++k)
           ids.push_back(x.f.create("IfcBuildingElementProxy").id());
         return ids;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture x;
    ASSERT_TRUE(validate(x.f).empty()) << validate(x.f)[0];
    const std::vector<std::uint32_t> expected = c.act(x);
    EXPECT_EQ(named(validate(x.f)), expected);
    // A clone carries what the copies came from, and a file read back knows nothing of it:
    // both find the same problems.
    EXPECT_EQ(named(validate(x.f.clone())), expected);
    EXPECT_EQ(named(validate(File::read(x.f.to_string()))), expected);
  }
}

TEST(ValidateCopies, CopiesGetTheirGlobalIdsChecked) {
  Fixture x;
  const std::pair<std::uint32_t, std::uint32_t> none[] = {{0, 0}};
  const std::vector<std::string> same = guids(1);
  x.f.append_copy(x.from, x.to, none, same);
  const std::size_t second = x.f.size();
  x.f.append_copy(x.from, x.to, none, same);
  const std::size_t proxyAt = x.proxy.index() - x.from;
  const std::vector<std::string> problems = validate(x.f);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(named(problems), (std::vector<std::uint32_t>{x.idAt(second + proxyAt)}));
  EXPECT_NE(problems[0].find("is used by another instance"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace structifc::ifc
