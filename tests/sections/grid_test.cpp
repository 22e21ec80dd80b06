/*
 * Checks how Grid::sortGrids and Grid::sortCords put loose outline pieces into one closed run. A
 * straight piece is a list of two points, an arc piece a centre followed by its two ends.
 * sortGrids gives back the nodes of the run, sortCords the pieces themselves, turned where needed.
 * Broken outlines go through both functions from one table, and malformed pieces through sortGrids
 * alone.
 */
#include "sections/grid.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"

namespace structifc::testing {
namespace {

using L = Value::List;

// Grid nodes of a 6000 x 4000 panel, each with its vertical offset.
const Value A = L{0, 0, 0}, B = L{6000, 0, -50}, C = L{6000, 4000, 0}, D = L{0, 4000, 100};

Value piece(const Value& from, const Value& to) {
  return L{from, to};
}

TEST(SortGrids, ChainsThePiecesFromTheFirstReversingWhereNeeded) {
  // Given out of order, one piece against the run of the outline.
  const Value cords = L{piece(A, B), piece(D, C), piece(D, A), piece(B, C)};
  // From A-B the run takes B-C, then D-C turned round, then D-A. Four pieces give four nodes, as
  // the closing A is not repeated.
  EXPECT_EQ(Grid::sortGrids(cords), (Value(L{A, B, C, D})));
}

TEST(SortGrids, ToleratesEndsThatMissEachOtherByRounding) {
  const Value b2 = L{6000.0004, -0.0003, -50};
  const Value cords = L{piece(A, B), piece(b2, C), piece(C, D), piece(D, A)};
  const Value nodes = Grid::sortGrids(cords);
  ASSERT_EQ(nodes.size(), 4u);
  // The node is the start of the piece that leaves it, b2, not B, where the piece before ends.
  EXPECT_EQ(nodes[1], b2);
}

TEST(SortCords, ReversesStraightAndArcPiecesIntoOneRun) {
  // A quarter ring: outer arc, inner arc about (0, 0), joined by two straight pieces.
  const Value c = L{0, 0};
  const Value cords = L{
      L{c, L{1000, 0}, L{0, 1000}},     // inner arc
      L{L{2000, 0, 0}, L{1000, 0, 0}},  // runs with the outline
      L{c, L{2000, 0}, L{0, 2000}},     // outer arc, against the outline
      L{L{0, 2000, 0}, L{0, 1000, 0}},  // against the outline
  };
  // The first piece sets the direction. Its end (0, 1000) has to match a straight piece's 3-D end
  // (0, 1000, 0). A reversed arc swaps its two ends but keeps the centre in front.
  const Value expected = L{
      L{c, L{1000, 0}, L{0, 1000}},
      L{L{0, 1000, 0}, L{0, 2000, 0}},
      L{c, L{0, 2000}, L{2000, 0}},
      L{L{2000, 0, 0}, L{1000, 0, 0}},
  };
  EXPECT_EQ(Grid::sortCords(cords), expected);
}

struct BreakCase {
  const char* name;
  Value cords;
  const char* message;
};

// The messages give x and y only: the gap after A-B is reported at (6000.0, 0.0), without B's z of
// -50.
const BreakCase kBreaks[] = {
    {"open outline", L{piece(A, B), piece(B, C), piece(C, D)},
     "the outline does not close: it ends at (0.0, 4000.0), not at its start (0.0, 0.0)"},
    {"a gap", L{piece(A, B), piece(C, D), piece(D, A)},
     "the outline breaks at (6000.0, 0.0): no piece left starts or ends there"},
    {"closes before the last piece",
     L{piece(A, B), piece(B, C), piece(C, D), piece(D, A), piece(L{100, 100, 0}, L{200, 100, 0})},
     "the outline closes at (0.0, 0.0) after 4 of 5 pieces"},
    {"a single piece", L{piece(A, B)},
     "the outline does not close: it ends at (6000.0, 0.0), not at its start (0.0, 0.0)"},
};

class OutlineBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(OutlineBreakTest, SaysWhereTheOutlineBreaks) {
  const BreakCase& c = GetParam();
  // The pieces are all straight, so both functions accept them and must give the same message.
  for (const bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "sortCords" : "sortGrids");
    try {
      curved ? Grid::sortCords(c.cords) : Grid::sortGrids(c.cords);
      ADD_FAILURE() << "no error";
    } catch (const GeometryError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineBreakTest, ::testing::ValuesIn(kBreaks), ByCaseName());

TEST(SortGrids, FailsOnMalformedPieces) {
  struct Case {
    const char* name;
    Value cords;
    const char* message;
  };
  const Case cases[] = {
      {"an arc among grid lines", L{piece(A, B), L{L{0, 0}, B, C}},
       "outline piece 1: expected 2 points, got 3"},
      {"not a list", L{piece(A, B), 5},
       "outline piece 1: expected a list of points, got integer 5"},
      {"a point without y", L{L{A, L{6000}}},
       "outline piece 0: point 1: expected x and y, got [6000]"},
      {"a coordinate that is no number", L{L{A, L{"x", 0, 0}}},
       "outline piece 0: point 1: \"x\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Grid::sortGrids(c.cords);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // No pieces at all is not an open outline: the result is an empty list, without an error.
  EXPECT_EQ(Grid::sortGrids(L{}), Value(L{}));
}

}  // namespace
}  // namespace structifc::testing
