// The lists of a large joint's beams hold only the entries that decide each end: the beam
// adjusted against them must come out as against every beam at the joint.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "export/connections.hpp"
#include "members/beams/adjust.hpp"

namespace structifc {
namespace {

// Builds joints where many beams meet and adjusts each beam twice, against the shortened list from
// beamsAt and against the full one from allBeamsAt. Both results are turned into text holding
// messages, ends, planes and any failure, and the two texts must be equal. The joints come from
// star, which lays beams along given directions; the directions are even, random or picked from a
// few so that they coincide. A second test covers the joints whose lists must stay whole.
constexpr double kPi = std::numbers::pi;

Record beam(int id, Value j1, Value j2, double x1, double y1, double x2, double y2, double w) {
  return {0, id, 0, j1, j2, x1, y1, x2, y2, "1," + formatReal(w) + ",600", 6, 1, 0, 0, 0, 0, 0};
}

// Beams from one joint at (500, -700), one per direction, every other given from its far end,
// of the widths in turn.
std::vector<Record> star(const std::vector<double>& angles, const std::vector<double>& widths) {
  // Odd indices are given from the far end, so the shared joint "J" is tested both as first and as
  // second end. The far joints have a name of their own per beam, so beams meet only at "J".
  std::vector<Record> out;
  for (std::size_t i = 0; i < angles.size(); ++i) {
    const double x = 500 + 6000 * std::cos(angles[i]), y = -700 + 6000 * std::sin(angles[i]);
    const int id = static_cast<int>(i) + 1;
    const double w = widths[i % widths.size()];
    const Value far = "E" + std::to_string(id);
    out.push_back(i % 2 ? beam(id, far, "J", x, y, 500, -700, w)
                        : beam(id, "J", far, 500, -700, x, y, w));
  }
  return out;
}

// Seventeen significant digits tell any two different finite doubles apart, so equal text means
// equal numbers, not merely close ones.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// An absent plane prints as "-", which keeps it distinct from a plane vector of zeros.
std::string plane(const std::optional<Vector>& p) {
  return p ? " (" + num(p->x) + " " + num(p->y) + " " + num(p->z) + ")" : " -";
}

// The adjusted ends, the messages and the failure, as text to compare.
std::string outcome(const Record& b, const JointBeams& list) {
  std::string out;
  // Lines sent before a failure stay in the text, so two runs that fail alike but report
  // differently still compare unequal.
  const ScopedMessageSink sink([&](const std::string& line) { out += "message: " + line + "\n"; });
  try {
    const AdjustedEnds a = adjustBeam(b, list);
    out += num(a.x1) + " " + num(a.y1) + plane(a.p_plane1) + plane(a.v_plane1) + " / " + num(a.x2) +
           " " + num(a.y2) + plane(a.p_plane2) + plane(a.v_plane2);
  } catch (const Error& e) {
    // A failure is an outcome too: the shortened list must fail with the same words as the whole
    // one.
    out += std::string("fails: ") + e.what();
  }
  return out;
}

struct Joint {
  const char* what;
  std::vector<double> angles;
  std::vector<double> widths;
};

std::vector<double> evenly(int n, double from = 0.0) {
  std::vector<double> a;
  // The full turn is left out, since it would repeat the first direction; 40 beams stand 9 degrees
  // apart.
  for (int i = 0; i < n; ++i) a.push_back(from + 2 * kPi * i / n);
  return a;
}

// The fixed seed repeats the same directions from run to run, though another standard library's
// distribution may yield others.
std::vector<double> randomly(int n, unsigned seed, double lo, double hi) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> a;
  for (int i = 0; i < n; ++i) a.push_back(d(gen));
  return a;
}

// Directions picked from a few, so that many coincide, run on in line or fold back.
std::vector<double> picked(int n, unsigned seed, const std::vector<double>& from) {
  std::mt19937 gen(seed);
  std::vector<double> a;
  // A direction listed twice in `from` is picked about twice as often.
  for (int i = 0; i < n; ++i) a.push_back(from[gen() % from.size()]);
  return a;
}

std::vector<Joint> joints() {
  std::vector<Joint> t{
      {"evenly round, ties between mirrored neighbours", evenly(40), {300}},
      {"evenly round, mixed widths", evenly(36, 0.1), {300, 20, 500}},
      {"a dense fan: every end folds back on its neighbours", evenly(400), {300}},
      {"random directions", randomly(30, 1, 0, 2 * kPi), {300, 150}},
      {"random directions, thin and wide beams", randomly(60, 2, -kPi, kPi), {20, 600, 300}},
      {"a narrow fan of a few degrees", randomly(25, 3, 0.5, 0.62), {300, 20}},
      {"coincident directions", picked(20, 4, {0.3, 0.3, 0.3 + 1e-9, 1.2, 0.3 + kPi / 2}), {300}},
      {"coincident, in line and square",
       picked(30, 5, {0, kPi, kPi / 2, 3 * kPi / 2, kPi + 0.005, 0.002}),
       {300, 100}},
      {"fold-backs of every width",
       picked(24, 6, {0, 0.001, 0.02, 0.05, 0.08, kPi - 0.02, kPi + 0.05, 1.0}),
       {300, 20, 500}},
      {"all folding back, none moving", randomly(12, 7, 0.2, 0.23), {300}},
  };
  // Thirty more joints of 9 to 68 beams. Even seeds pick from eight directions, so with nine beams
  // or more at least two coincide exactly.
  for (unsigned seed = 10; seed < 40; ++seed) {
    std::mt19937 gen(seed);
    const int n = 9 + static_cast<int>(gen() % 60);
    t.push_back({"random",
                 seed % 2 ? randomly(n, seed, 0, 2 * kPi)
                          : picked(n, seed, randomly(8, seed + 100, 0, 2 * kPi)),
                 {300, 20, 450}});
  }
  return t;
}

TEST(JointFan, AdjustsEveryEndAsAgainstTheWholeJoint) {
  for (const Joint& j : joints()) {
    const std::vector<Record> beams = star(j.angles, j.widths);
    // Joints up to this size keep their whole lists, and the comparison below would then prove
    // nothing.
    ASSERT_GT(beams.size(), FloorConnections::kAllPairsUpTo) << j.what;
    const FloorConnections c(beams, {});
    std::size_t shortened = 0;
    for (std::size_t i = 0; i < beams.size(); ++i) {
      const JointBeams fast = c.beamsAt(i), all = c.allBeamsAt(i);
      shortened += fast.size() < all.size();
      EXPECT_EQ(fast.empty(), all.empty()) << j.what << ", beam " << i + 1;
      EXPECT_EQ(outcome(beams[i], fast), outcome(beams[i], all)) << j.what << ", beam " << i + 1;
    }
    // Equal outcomes mean something only if at least one list was really shorter than the whole.
    EXPECT_GT(shortened, 0u) << j.what << ": the joint's lists were not shortened";
  }
}

TEST(JointFan, SmallJointsAndEccentricBeamsKeepTheWholeLists) {
  // Eight beams are few enough that the list must not be shortened.
  std::vector<Record> small = star(evenly(8), {300});
  const FloorConnections s(small, {});
  EXPECT_EQ(s.beamsAt(0).size(), s.allBeamsAt(0).size());
  // One eccentric beam: its shifted centre line changes how far every other end moves.
  std::vector<Record> eccentric = star(evenly(20), {300});
  // The column is looked up by name, and one beam of the twenty is enough to keep the lists of
  // them all whole.
  eccentric[3][tables::beam["eccentricity"].index] = 50;
  const FloorConnections e(eccentric, {});
  for (std::size_t i = 0; i < eccentric.size(); ++i)
    EXPECT_EQ(e.beamsAt(i).size(), e.allBeamsAt(i).size());
}

}  // namespace
}  // namespace structifc
