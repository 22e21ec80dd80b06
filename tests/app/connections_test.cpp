// Connected-member lists of a small frame, derived from the joint identifiers.

#include "export/connections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace structifc {
namespace {

Record beam(int id, Value j1, Value j2, double x1, double y1, double x2, double y2) {
  return {0, id, 0, j1, j2, x1, y1, x2, y2, "1,300,600", 6, 1, 0, 0, 0, 0, 0};
}

Record wall(int id, Value j1, Value j2, double x1, double y1, double x2, double y2) {
  return {0, id, 0, 0, j1, j2, x1, y1, x2, y2, 200, 1, 1, 0, 0, 0, 0, 0, 0};
}

// (joint, connected member id) pairs, in list order.
template <class List>
std::vector<std::string> pairs(const List& list) {
  std::vector<std::string> out;
  for (const auto& [jt, r] : list) out.push_back(text(jt) + ":" + text(r[1]));
  return out;
}

// Beams 1 and 2 run on straight through J2 (one line); 3 frames into J2 square, 4 at 45
// degrees; 5 meets 1 at J1 square. Joint 2 is the integer 2 on one beam, 2.0 on another.
const std::vector<Record> kBeams{
    beam(1, "J1", 2, 0, 0, 6000, 0),       beam(2, 2.0, "J3", 6000, 0, 12000, 0),
    beam(3, 2, "J4", 6000, 0, 6000, 6000), beam(4, "J5", 2, 3000, 3000, 6000, 0),
    beam(5, "J1", "J6", 0, 0, 0, 6000),
};

TEST(Connections, BeamsMeetAtSharedJointsSaveTheOneRunningStraightThrough) {
  const FloorConnections c = deriveConnections(kBeams, {});
  // At a joint the most oblique comes first, the most nearly square last.
  EXPECT_EQ(pairs(c.beamsAt(0)), (std::vector<std::string>{"J1:5", "2:4", "2:3"}));
  EXPECT_EQ(pairs(c.beamsAt(1)), (std::vector<std::string>{"2.0:4", "2.0:3"}));
  EXPECT_EQ(pairs(c.beamsAt(2)), (std::vector<std::string>{"2:4", "2:1", "2:2"}));
  EXPECT_EQ(pairs(c.beamsAt(4)), (std::vector<std::string>{"J1:1"}));
}

TEST(Connections, WallsMeetWallsAndTheBeamsCrossingThemAtTheirJoints) {
  const std::vector<Record> walls{wall(41, "J1", 2, 0, 0, 6000, 0),
                                  wall(42, 2, "J4", 6000, 0, 6000, 6000)};
  const FloorConnections c = deriveConnections(kBeams, walls);
  EXPECT_EQ(pairs(c.wallsAt(0)), (std::vector<std::string>{"2:42"}));
  EXPECT_EQ(pairs(c.wallsAt(1)), (std::vector<std::string>{"2:41"}));
  // Wall 41 runs along beams 1 and 2: only 5 (at J1) and 3, 4 (at joint 2) cross it.
  const JointBeamSets wallBeams = c.wallBeamsAt(0);
  ASSERT_EQ(wallBeams.size(), 2u);
  EXPECT_EQ(text(wallBeams[0].first), "J1");
  ASSERT_EQ(wallBeams[0].second.size(), 1u);
  EXPECT_EQ(wallBeams[0].second[0][1], Value(5));
  std::vector<std::string> atJ2;
  for (const Record& b : wallBeams[1].second) atJ2.push_back(text(b[1]));
  EXPECT_EQ(atJ2, (std::vector<std::string>{"3", "4"}));
}

TEST(Connections, AdjacentBeamsAreThoseAlongThePanelOutline) {
  const Record slab{0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51};
  std::vector<Record> beams = kBeams;
  beams[4][12] = -300;  // beam 5 sits 300 lower at both ends
  beams[4][13] = -300;
  const std::vector<Record> adj = adjacentBeams(slab, Value::List{}, beams);
  ASSERT_EQ(adj.size(), 3u);  // 1, 3 and 5; 2 lies outside, 4 crosses the panel
  EXPECT_EQ(adj[0], (Record{1, "J1", 2, 0.0}));
  EXPECT_EQ(adj[1][0], Value(3));
  EXPECT_EQ(adj[2], (Record{5, "J1", "J6", -300.0}));
}

// One locator serves every panel of a floor: each panel gets its own beams in floor order,
// whatever their order along x, and a beam whose end 2 lies left of end 1 is found by it.
TEST(Connections, OneLocatorFindsTheBeamsOfEachPanel) {
  const std::vector<Record> beams = {
      beam(10, "B", "C", 12000, 0, 12000, 6000),  // right edge of the right panel
      beam(11, "A", "B", 6000, 0, 0, 0),          // bottom of the left panel, drawn leftwards
      beam(12, "D", "E", 6000, 0, 6000, 6000),    // shared edge
      beam(13, "E", "F", 0, 6000, 6000, 6000),    // top of the left panel
      beam(14, "F", "G", 30000, 0, 36000, 0),     // far away
      beam(16, "K", "L", 0, 12000, 6000, 12000),  // above the panels, within their x
      beam(17, "M", "N", 0, 3000, 0, 9000),       // along the left edge and on past its corner
      {0, 15, 0, "H", "I", "x", 0, 6000, 0},      // coordinates that are not numbers
  };
  const BeamLocator locator(beams);
  const Record left{0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51};
  const Record right{0, "6000,12000,12000,6000,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51};
  const auto ids = [](const std::vector<Record>& adj) {
    std::vector<std::string> out;
    for (const Record& r : adj) out.push_back(text(r[0]));
    return out;
  };
  EXPECT_EQ(ids(adjacentBeams(left, Value::List{}, locator)),
            (std::vector<std::string>{"11", "12", "13", "17"}));
  EXPECT_EQ(ids(adjacentBeams(right, Value::List{}, locator)),
            (std::vector<std::string>{"10", "12"}));
  EXPECT_EQ(ids(adjacentBeams(right, Value::List{}, beams)),
            ids(adjacentBeams(right, Value::List{}, locator)));
}

// The locator finds what testing every beam's box finds: for a floor of short beams on a
// grid, long ones at a slant over many cells, points, and beams far off, queried with boxes
// inside, across and wholly outside the floor.
TEST(Connections, TheLocatorFindsEveryBeamWhoseBoxMeetsTheQuery) {
  std::vector<Record> beams;
  int id = 1;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) {
      beams.push_back(beam(id++, "A", "B", 6000.0 * i, 6000.0 * j, 6000.0 * (i + 1), 6000.0 * j));
      beams.push_back(beam(id++, "A", "B", 6000.0 * i, 6000.0 * j, 6000.0 * i, 6000.0 * (j + 1)));
    }
  beams.push_back(beam(id++, "A", "B", 0, 0, 180000, 180000));        // the whole floor's box
  beams.push_back(beam(id++, "A", "B", 91000, 3000, 91000, 3000));    // a point
  beams.push_back(beam(id++, "A", "B", -5e6, -5e6, -5e6 + 1, -5e6));  // far off
  beams.push_back({0, id++, 0, "H", "I", "x", 0, 6000, 0});           // not placed
  const BeamLocator locator(beams);
  const auto brute = [&](double xLo, double yLo, double xHi, double yHi) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < beams.size(); ++k) {
      const Record& b = beams[k];
      if (!b[5].is_number() || !b[6].is_number() || !b[7].is_number() || !b[8].is_number()) {
        out.push_back(k);
        continue;
      }
      const double x1 = b[5].as_real(), y1 = b[6].as_real(), x2 = b[7].as_real(),
                   y2 = b[8].as_real();
      if (std::min(x1, x2) <= xHi && std::max(x1, x2) >= xLo && std::min(y1, y2) <= yHi &&
          std::max(y1, y2) >= yLo)
        out.push_back(k);
    }
    return out;
  };
  const double boxes[][4] = {
      {-1, -1, 6001, 6001},         {5999, 5999, 12001, 12001},  {90000, 2000, 92000, 4000},
      {-1e7, -1e7, 1e7, 1e7},       {179000, 0, 181000, 180000}, {200000, 200000, 300000, 300000},
      {-5e6 - 1, -5e6, -5e6, -5e6}, {6000, 6000, 6000, 6000},    {37000.5, 12000, 42000, 12000.5}};
  for (const auto& q : boxes) {
    std::vector<std::size_t> found;
    locator.within(q[0], q[1], q[2], q[3], found);
    EXPECT_EQ(found, brute(q[0], q[1], q[2], q[3])) << q[0] << ", " << q[1];
  }
}

// Beams framing a panel often run on to the next bay: a beam along an edge is the panel's
// whether it ends at the corners, runs past one or both, or covers part of the edge; a beam on
// an edge's line that only touches a corner, one beside the edge, and one crossing it are not.
TEST(Connections, BeamsRunningPastThePanelsCornersAreItsBeams) {
  const Record panel{0, "6000,12000,12000,6000,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51};
  const struct {
    const char* what;
    Record beam;
    bool adjoins;
  } cases[] = {
      {"past both corners", beam(1, "A", "B", 0, 0, 18000, 0), true},
      {"past both corners, drawn backwards", beam(2, "A", "B", 18000, 6000, 0, 6000), true},
      {"past one corner", beam(3, "A", "B", 12000, -3000, 12000, 3000), true},
      {"past one corner, 0.5 off the line", beam(4, "A", "B", 6000.5, 3000, 6000.5, 9000), true},
      {"on the line, only touching a corner", beam(5, "A", "B", 12000, 0, 18000, 0), false},
      {"on the line, short of the corner", beam(6, "A", "B", 0, 0, 5000, 0), false},
      {"parallel, 2 beside the edge", beam(7, "A", "B", 0, -2, 18000, -2), false},
      {"crossing the edge", beam(8, "A", "B", 9000, -3000, 9000, 3000), false},
      {"at a slant through a corner", beam(9, "A", "B", 3000, -3000, 9000, 3000), false},
  };
  std::vector<Record> beams;
  for (const auto& c : cases) beams.push_back(c.beam);
  const std::vector<Record> adj = adjacentBeams(panel, Value::List{}, beams);
  for (const auto& c : cases) {
    const bool found =
        std::any_of(adj.begin(), adj.end(), [&](const Record& r) { return r[0] == c.beam[1]; });
    EXPECT_EQ(found, c.adjoins) << c.what;
  }
}

// A panel on beams set 300 low sits on them, also when the beams run past its corners.
TEST(Connections, APanelTakesTheLevelOfBeamsRunningPastItsCorners) {
  std::vector<Record> beams{beam(1, "A", "B", -6000, 0, 18000, 0),
                            beam(2, "C", "D", -6000, 6000, 18000, 6000)};
  for (Record& b : beams) b[12] = b[13] = -300;
  const Record panel{0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51};
  const std::vector<Record> adj = adjacentBeams(panel, Value::List{}, BeamLocator(beams));
  ASSERT_EQ(adj.size(), 2u);
  EXPECT_EQ(adj[0], (Record{1, "A", "B", -300.0}));
  EXPECT_EQ(adj[1], (Record{2, "C", "D", -300.0}));
}

TEST(Connections, ListsReferToTheFloorsRecordsNotCopies) {
  const FloorConnections c = deriveConnections(kBeams, {});
  const JointBeams j = c.beamsAt(4);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(&j[0].second.get(), &kBeams[0]);
}

// One joint identifier given to ends 50 m apart: the members away from the joint's first
// member fail naming it and drop out of the others' lists; with no one agreeing, the first
// member fails too.
TEST(Connections, AJointAtTwoPlacesFailsTheMembersAwayFromItsFirst) {
  std::vector<Record> beams = kBeams;
  beams.push_back(beam(6, "J1", "J7", 50000, 0, 50000, 6000));
  const FloorConnections c = deriveConnections(beams, {});
  EXPECT_EQ(c.beamFault(5),
            "joint J1 at (50000.0, 0.0) lies 50000.0 from where beam 1 has it, at (0.0, 0.0): "
            "one identifier for two places (the ends of one joint lie within 1000.0)");
  EXPECT_TRUE(c.beamsAt(5).empty());
  EXPECT_EQ(c.beamFault(0), "") << "beam 5 agrees with beam 1";
  EXPECT_EQ(pairs(c.beamsAt(4)), (std::vector<std::string>{"J1:1"}));

  const std::vector<Record> two{beam(1, "J1", "J2", 0, 0, 6000, 0),
                                beam(2, "J3", "J1", 50000, 0, 50000, 6000)};
  const FloorConnections d = deriveConnections(two, {});
  EXPECT_NE(d.beamFault(0).find("from where beam 2 has it"), std::string::npos);
  EXPECT_NE(d.beamFault(1).find("from where beam 1 has it"), std::string::npos);
}

}  // namespace
}  // namespace structifc
