#include "export/synth.hpp"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/value.hpp"

namespace structifc {
namespace {

using json = nlohmann::ordered_json;

constexpr double kSpanX = 8000.0;
constexpr double kSpanY = 7200.0;
// Perimeter beams sit flush with the column faces: half a 600 column less half a 300 beam.
constexpr double kPerimeterEcc = 150.0;
constexpr double kSlopeDrop = -300.0;  // the sloping bay's low edge
constexpr double kCoreChamfer = 1500.0;
constexpr double kCantiBeamLength = 1800.0;
constexpr int kMatConcrete = 1;
constexpr int kMatSteel = 5;
// Joints that belong to one member or one core, clear of the grid nodes' numbers.
constexpr int kFirstFreeJoint = 1'000'000;
// Typical storeys that share one standard floor before the next band starts.
constexpr int kTypicalBand = 20;

// splitmix64: the same sequence on every platform, which the standard distributions are not.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool oneIn(int n) { return below(n) == 0; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

// Whole millimetres as integers, anything else in the shortest form that reads back.
std::string num(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : formatReal(v);
}

std::string numberList(const std::vector<double>& values) {
  std::string s;
  for (double v : values) s += num(v) + ",";
  return s;
}

enum class Role { Podium, Typical, Roof };

struct P {
  double x, y;
};

struct FloorSpec {
  Role role;
  double height;
  double slabThickness;
  bool roofSlope;  // the corner bay falls to drain (the roof, or a model of one storey)
  bool wetRoom;    // a sunk wet room in a corner bay (the floors people use)
};

class FloorBuilder {
 public:
  FloorBuilder(int baysX, int baysY, const FloorSpec& spec, std::uint64_t seed)
      : X_(baysX), Y_(baysY), spec_(spec), rng_(seed) {
    core_ = {(X_ - 1) / 2, (Y_ - 1) / 2};
    // A feature a floor lacks sits in no bay.
    if (spec_.roofSlope) sloped_ = {X_ - 1, Y_ - 1};
    if (spec_.wetRoom) folded_ = {0, Y_ - 1};
    diagonal_ = {X_ - 1, 0};
    arcBay_ = 1 + rng_.below(X_ - 2);
  }

  json build(int id) {
    gridBeams();
    specialBeams();
    columns();
    braces();
    core();
    bays();
    arcEdge();
    cantilevers();
    json f;
    f["id"] = id;
    f["record"] = json::array({id, spec_.height});
    f["slabThickness"] = spec_.slabThickness;
    f["beams"] = std::move(beams_);
    f["subBeams"] = std::move(subBeams_);
    f["columns"] = std::move(columns_);
    f["braces"] = std::move(braces_);
    f["walls"] = std::move(walls_);
    f["wallHoles"] = std::move(wallHoles_);
    f["slabs"] = std::move(slabs_);
    f["cantiSlabs"] = std::move(cantiSlabs_);
    return f;
  }

 private:
  struct Bay {
    int i, j;
    bool operator==(const Bay&) const = default;
  };

  double x(int i) const { return i * kSpanX; }
  double y(int j) const { return j * kSpanY; }
  P at(int i, int j) const { return {x(i), y(j)}; }
  int node(int i, int j) const { return 1 + i * (Y_ + 1) + j; }
  int freeJoint() { return nextJoint_++; }
  bool regular(const Bay& b) const {
    return !(b == core_ || b == sloped_ || b == folded_ || b == diagonal_);
  }
  bool podium() const { return spec_.role == Role::Podium; }
  std::string gridLabel(const Bay& b) const {
    // The ';' keeps "X1Y1;" from matching inside "X1Y10;" in the cantilever lookup.
    return "X" + std::to_string(b.i) + "Y" + std::to_string(b.j) + ";";
  }

  // ------------------------------------------------------------------ records

  void beam(double ecc, int j1, int j2, P a, P b, const char* section, int kind, double top1 = 0.0,
            double top2 = 0.0, const P* arcCentre = nullptr) {
    const int mat = kind == 22 || kind == 23 ? kMatSteel : kMatConcrete;
    beams_.push_back(json::array({0, beamId_++, ecc, j1, j2, a.x, a.y, b.x, b.y, section, mat, kind,
                                  top1, top2, 0, 0, arcCentre ? -1 : 0,
                                  arcCentre ? arcCentre->x : 0.0, arcCentre ? arcCentre->y : 0.0}));
  }

  void subBeam(P a, P b, const char* section, int kind) {
    subBeams_.push_back(json::array(
        {0, subBeamId_++, a.x, a.y, 0, b.x, b.y, 0, 0, 0, section, kMatConcrete, kind}));
  }

  void column(P p, const char* section, int kind, double rotation = 0.0, double eccx = 0.0,
              double eccy = 0.0, double topOffset = 0.0) {
    const int mat = kind > 100 ? kMatSteel : kMatConcrete;
    columns_.push_back(json::array(
        {0, columnId_++, eccx, eccy, 0, p.x, p.y, section, rotation, 0, kind, mat, topOffset}));
  }

  int wall(int j1, int j2, P a, P b, double width, double top = 0.0, const P* arcCentre = nullptr) {
    const int id = wallId_++;
    walls_.push_back(json::array({0,
                                  id,
                                  0,
                                  0,
                                  j1,
                                  j2,
                                  a.x,
                                  a.y,
                                  b.x,
                                  b.y,
                                  width,
                                  1,
                                  kMatConcrete,
                                  top,
                                  top,
                                  0,
                                  0,
                                  0,
                                  arcCentre ? -1 : 0,
                                  arcCentre ? arcCentre->x : 0.0,
                                  arcCentre ? arcCentre->y : 0.0}));
    return id;
  }

  void wallHole(int wallId, double place, double sill, double width, double height) {
    wallHoles_[std::to_string(wallId)].push_back(json::array({place, sill, width, height}));
  }

  json slab(const std::vector<P>& outline, const std::vector<double>& dz, double tkCode,
            const Bay& bay) {
    std::vector<double> vx, vy;
    for (const P& p : outline) {
      vx.push_back(p.x);
      vy.push_back(p.y);
    }
    json s;
    s["record"] = json::array(
        {0, numberList(vx), numberList(vy), numberList(dz), tkCode, 0, slabId_++, gridLabel(bay)});
    return s;
  }

  json flatSlab(const std::vector<P>& outline, const Bay& bay) {
    return slab(outline, std::vector<double>(outline.size(), 0.0), 9999, bay);
  }

  static json slabHole(int id, P corner, double eccX, double eccY, double rotation,
                       const std::string& section) {
    return json::array({id, 0, eccX, eccY, rotation, 1, section, 0, corner.x, corner.y});
  }

  void cantiSlab(double depth, double ec, double side, double length, double width, double tkCode,
                 P a, P b, const std::string& grid, const P* arcCentre = nullptr) {
    cantiSlabs_.push_back(
        json::array({0, cantiId_++, depth, ec, side, length, width, tkCode, a.x, a.y, b.x, b.y,
                     grid, arcCentre ? -1 : 0, arcCentre ? arcCentre->x : 0.0,
                     arcCentre ? arcCentre->y : 0.0, 0, 0}));
  }

  // ------------------------------------------------------------------ the frame

  void gridBeams() {
    const char* plain = podium() ? "1,350,700" : "1,300,600";
    const char* edge = "1,300,700";
    // Along x: the perimeter lines are eccentric (flush outside), one interior line composite.
    for (int j = 0; j <= Y_; ++j)
      for (int i = 0; i < X_; ++i) {
        const bool south = j == 0, north = j == Y_;
        const double ecc = south ? kPerimeterEcc : north ? -kPerimeterEcc : 0.0;
        const bool composite = j == Y_ - 1;
        const double top = north && i == sloped_.i ? kSlopeDrop : 0.0;
        if (composite)
          beam(ecc, node(i, j), node(i + 1, j), at(i, j), at(i + 1, j), "101,400,700,200,400,10,16",
               101);
        else
          beam(ecc, node(i, j), node(i + 1, j), at(i, j), at(i + 1, j),
               south || north ? edge : plain, 1, top, top);
      }
    // Along y; the two sides of the sloping bay fall to its low north edge.
    for (int i = 0; i <= X_; ++i)
      for (int j = 0; j < Y_; ++j) {
        const double ecc = i == 0 ? -kPerimeterEcc : i == X_ ? kPerimeterEcc : 0.0;
        const bool slopes = j == sloped_.j && (i == sloped_.i || i == sloped_.i + 1);
        beam(ecc, node(i, j), node(i, j + 1), at(i, j), at(i, j + 1),
             i == 0 || i == X_ ? edge : plain, 1, 0.0, slopes ? kSlopeDrop : 0.0);
      }
  }

  void specialBeams() {
    // The oblique beam across the diagonal bay, framing into the grid at both corners.
    const Bay d = diagonal_;
    beam(0.0, node(d.i, d.j), node(d.i + 1, d.j + 1), at(d.i, d.j), at(d.i + 1, d.j + 1),
         "1,300,600", 1);
    // Haunched cantilever beams along the east edge, carrying the east balconies.
    static const char* const sections[] = {"21,300,600,400", "22,250,16,600,400,10",
                                           "23,300,600,400,20,20"};
    static const int kinds[] = {21, 22, 23};
    for (int j = 0; j < Y_; ++j) {
      const P root = at(X_, j);
      beam(0.0, node(X_, j), freeJoint(), root, {root.x + kCantiBeamLength, root.y},
           sections[j % 3], kinds[j % 3]);
    }
  }

  void columns() {
    const char* plain = podium() ? "1,800,800" : "1,600,600";
    const char* tapered = podium() ? "30,900,900,700,700" : "30,700,700,550,550";
    for (int i = 0; i <= X_; ++i)
      for (int j = 0; j <= Y_; ++j) {
        const P p = at(i, j);
        const bool corner = (i == 0 || i == X_) && (j == 0 || j == Y_);
        const bool interior = i > 0 && i < X_ && j > 0 && j < Y_;
        const double top = i == sloped_.i + 1 && j == sloped_.j + 1 ? kSlopeDrop : 0.0;
        if (corner) {
          column(p, "102,700,700,20", 102, 0.0, 0.0, 0.0, top);
        } else if (j == 0 && (i == arcBay_ || i == arcBay_ + 1)) {
          // Wall-like columns turned to the curved facade, set back behind it.
          column(p, "1,400,900", 1, i == arcBay_ ? -45.0 : 45.0, 0.0, 100.0);
        } else if (interior && (i + 2 * j) % 7 == 3) {
          column(p, tapered, 30);
        } else if (interior && (3 * i + j) % 5 == 0) {
          column(p, "3,700", 3);
        } else {
          column(p, plain, 1);
        }
      }
  }

  void braces() {
    // One diagonal per west bay, alternating, landing under the beams at the top.
    for (int j = 0; j < Y_; ++j) {
      const bool up = j % 2 == 0;
      const P a = at(0, j), b = at(0, j + 1);
      braces_.push_back(json::array({0,
                                     braceId_++,
                                     1,
                                     2,
                                     0,
                                     0,
                                     0,
                                     0,
                                     up ? 0 : 1,
                                     up ? 1 : 0,
                                     j % 4 < 2 ? 0 : 90,
                                     a.x,
                                     a.y,
                                     b.x,
                                     b.y,
                                     "2,300,300,12,16",
                                     kMatSteel,
                                     2,
                                     up ? 0 : -700,
                                     up ? -700 : 0}));
    }
  }

  // A lift and stair core in one bay: walls on its grid lines, a chamfered corner (oblique
  // junctions), a cross wall (T junctions), doors.
  void core() {
    const Bay c = core_;
    const double x0 = x(c.i), x1 = x(c.i + 1), y0 = y(c.j), y1 = y(c.j + 1);
    const double xm = x0 + kSpanX / 2;
    const int A = node(c.i, c.j), B = node(c.i + 1, c.j), C = node(c.i + 1, c.j + 1);
    const int M1 = freeJoint(), M2 = freeJoint(), D1 = freeJoint(), D2 = freeJoint();
    constexpr double t = 250;
    static const double doors[] = {900, 1000, 1200};
    const int w1 = wall(A, M1, {x0, y0}, {xm, y0}, t);
    const int w2 = wall(M1, B, {xm, y0}, {x1, y0}, t);
    const int w3 = wall(B, C, {x1, y0}, {x1, y1}, t);
    wall(C, M2, {x1, y1}, {xm, y1}, t);
    wall(M2, D1, {xm, y1}, {x0 + kCoreChamfer, y1}, t);
    wall(D1, D2, {x0 + kCoreChamfer, y1}, {x0, y1 - kCoreChamfer}, t);
    const int w7 = wall(D2, A, {x0, y1 - kCoreChamfer}, {x0, y0}, t);
    const int w8 = wall(M1, M2, {xm, y0}, {xm, y1}, t);
    wallHole(w1, 0, 0, rng_.pick(doors), 2100);
    wallHole(w2, -600, 0, rng_.pick(doors), 2100);
    wallHole(w3, 1, 0, 1000, 2100);
    wallHole(w3, -1, 0, 1000, 2100);
    wallHole(w7, 900 + 100 * rng_.below(10), 900, 1200, 1200);
    wallHole(w8, 1500 + 100 * rng_.below(20), 0, 1000, 2100);

    json s = flatSlab({at(c.i, c.j), at(c.i + 1, c.j), at(c.i + 1, c.j + 1), at(c.i, c.j + 1)}, c);
    s["holes"] = json::array({slabHole(1, {x1, y0}, -3400, 1000, 0, "1,2400,2600")});
    slabs_.push_back(std::move(s));
  }

  // ------------------------------------------------------------------ slab panels

  void bays() {
    for (int j = 0; j < Y_; ++j)
      for (int i = 0; i < X_; ++i) {
        const Bay b{i, j};
        if (b == sloped_) {
          slopedBay(b);
        } else if (b == folded_) {
          foldedBay(b);
        } else if (b == diagonal_) {
          diagonalBay(b);
        } else if (regular(b)) {
          regularBay(b);
        }
      }
  }

  // Two secondary beams crossing at mid-span, four panels, now and then a hole.
  void regularBay(const Bay& b) {
    const double x0 = x(b.i), x1 = x(b.i + 1), y0 = y(b.j), y1 = y(b.j + 1);
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    subBeam({xm, y0}, {xm, y1}, "1,250,500", 1);
    subBeam({x0, ym}, {x1, ym}, "1,250,500", 1);
    const P corners[4][4] = {{{x0, y0}, {xm, y0}, {xm, ym}, {x0, ym}},
                             {{xm, y0}, {x1, y0}, {x1, ym}, {xm, ym}},
                             {{xm, ym}, {x1, ym}, {x1, y1}, {xm, y1}},
                             {{x0, ym}, {xm, ym}, {xm, y1}, {x0, y1}}};
    const int holeIn = rng_.oneIn(5) ? rng_.below(4) : -1;
    for (int q = 0; q < 4; ++q) {
      json s = flatSlab({corners[q][0], corners[q][1], corners[q][2], corners[q][3]}, b);
      if (q == holeIn) {
        const double rotation = rng_.oneIn(3) ? 30.0 : 0.0;
        // Turned, the hole's far corner swings back towards the panel's edge: start it further
        // in, so that all of it lies within the panel.
        const double in = rotation != 0.0 ? 800 : 600;
        s["holes"] = json::array(
            {slabHole(1, corners[q][0], in + 100 * rng_.below(10), 700, rotation, "1,800,600")});
      }
      slabs_.push_back(std::move(s));
    }
  }

  // One panel falling to the north edge; its outline pieces carry the grid offsets.
  void slopedBay(const Bay& b) {
    const std::vector<P> o{at(b.i, b.j), at(b.i + 1, b.j), at(b.i + 1, b.j + 1), at(b.i, b.j + 1)};
    const std::vector<double> dz{0, 0, kSlopeDrop, kSlopeDrop};
    json s = slab(o, dz, 9999, b);
    json cords = json::array();
    for (std::size_t k = 0; k < o.size(); ++k) {
      const std::size_t n = (k + 1) % o.size();
      cords.push_back(json::array(
          {json::array({o[k].x, o[k].y, dz[k]}), json::array({o[n].x, o[n].y, dz[n]})}));
    }
    s["cords"] = std::move(cords);
    slabs_.push_back(std::move(s));
  }

  // A wet room sunk 300 below the floor, its sunk slab 120 thick, its rim 200 wide.
  void foldedBay(const Bay& b) {
    const double x0 = x(b.i) + 1500 + 100 * rng_.below(10), y0 = y(b.j) + 1500;
    const double x1 = x0 + 2500, y1 = y0 + 2000;
    const std::vector<P> v{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::string pos;
    for (const P& p : v) pos += num(p.x) + "," + num(p.y) + ",";
    for (std::size_t k = 0; k < v.size(); ++k) {
      const P& a = v[k];
      const P& e = v[(k + 1) % v.size()];
      pos += num(a.x) + "," + num(a.y) + "," + num(e.x) + "," + num(e.y) + ",200,";
    }
    pos += "300,120";
    json s = flatSlab({at(b.i, b.j), at(b.i + 1, b.j), at(b.i + 1, b.j + 1), at(b.i, b.j + 1)}, b);
    s["props"] = json::array(
        {json::array({0, "FoldedSlab_nPt", "4,4"}), json::array({0, "FoldedSlab_PosWid", pos})});
    slabs_.push_back(std::move(s));
  }

  // Two triangles either side of the oblique beam.
  void diagonalBay(const Bay& b) {
    const P sw = at(b.i, b.j), se = at(b.i + 1, b.j), ne = at(b.i + 1, b.j + 1),
            nw = at(b.i, b.j + 1);
    slabs_.push_back(flatSlab({sw, se, ne}, b));
    json s = flatSlab({sw, ne, nw}, b);
    s["holes"] = json::array({slabHole(1, nw, 800, -1800, 0, "1,1000,1000")});
    slabs_.push_back(std::move(s));
  }

  // A curved facade bulging south of one bay: arc beam over an arc wall, the panel between
  // chord and arc, and a curved balcony outside it.
  void arcEdge() {
    const P a = at(arcBay_, 0), b = at(arcBay_ + 1, 0);
    const P centre{(a.x + b.x) / 2, kSpanX / 2};
    beam(0.0, freeJoint(), freeJoint(), a, b, "1,300,600", 1, 0.0, 0.0, &centre);
    wall(freeJoint(), freeJoint(), a, b, 200, -600, &centre);
    json s = slab({b, a}, {0, 0}, 9999, {arcBay_, 0});
    s["cords"] = json::array({json::array({json::array({b.x, b.y, 0}), json::array({a.x, a.y, 0})}),
                              json::array({json::array({centre.x, centre.y}),
                                           json::array({a.x, a.y}), json::array({b.x, b.y})})});
    slabs_.push_back(std::move(s));
    cantiSlab(0, 0, 1, 0, 1200, 150, a, b, gridLabel({arcBay_, 0}), &centre);
  }

  void cantilevers() {
    // East balconies on the haunched beams, the whole bay long.
    for (int j = 0; j < Y_; ++j) {
      if (Bay{X_ - 1, j} == sloped_) continue;
      cantiSlab(0, 0, -1, 0, kCantiBeamLength, 150, at(X_, j), at(X_, j + 1),
                gridLabel({X_ - 1, j}));
    }
    if (spec_.role != Role::Typical) return;
    // North balconies, stepped down 50, short of the columns.
    for (int i = 1; i < X_ - 1; ++i) {
      const Bay b{i, Y_ - 1};
      const double tk = i == 1 ? 0 : i % 2 ? 9999 : 150;  // 0: the adjoining panel's
      const double ec = i == 2 ? -500 : 500;
      cantiSlab(50, ec, 1, kSpanX - 1000, 1500, tk, at(i, Y_), at(i + 1, Y_), gridLabel(b));
    }
  }

  const int X_, Y_;
  const FloorSpec spec_;
  Rng rng_;
  static constexpr Bay kNowhere{-2, -2};
  Bay core_{}, sloped_ = kNowhere, folded_ = kNowhere, diagonal_{};
  int arcBay_ = 1;
  int nextJoint_ = kFirstFreeJoint;
  int beamId_ = 1, subBeamId_ = 1, columnId_ = 1, braceId_ = 1, wallId_ = 1, slabId_ = 1,
      cantiId_ = 1;
  json beams_ = json::array(), subBeams_ = json::array(), columns_ = json::array(),
       braces_ = json::array(), walls_ = json::array(), wallHoles_ = json::object(),
       slabs_ = json::array(), cantiSlabs_ = json::array();
};

FloorSpec specOf(Role role, bool onlyFloor) {
  switch (role) {
    case Role::Podium: return {role, 4200, 150, false, true};
    case Role::Typical: return {role, 3300, 120, onlyFloor, true};
    case Role::Roof: return {role, 3600, 150, true, false};
  }
  return {role, 3300, 120, onlyFloor, true};
}

void check(bool ok, const std::string& what) {
  if (!ok) throw ValueError("synthetic model: " + what);
}

// Whole millimetres read better without ".0"; the records compare numerically anyway.
void wholeAsIntegers(json& j) {
  if (j.is_number_float()) {
    const double v = j.get<double>();
    if (std::trunc(v) == v && std::abs(v) < 1e15) j = static_cast<std::int64_t>(v);
  } else if (j.is_structured()) {
    for (json& e : j) wholeAsIntegers(e);
  }
}

bool multiLine(const json& j) {
  if (j.is_object()) return true;
  if (!j.is_array() || j.empty()) return false;
  bool allLists = true;
  for (const json& e : j) {
    if (multiLine(e) && e.is_object()) return true;
    allLists = allLists && e.is_array();
  }
  if (!allLists) return false;
  for (const json& e : j)
    if (multiLine(e)) return true;
  return j.size() > 1 && j.dump().size() > 100;
}

void write(std::ostream& out, const json& j, int indent) {
  const std::string pad(static_cast<std::size_t>(indent) + 2, ' ');
  if (j.is_object() && !j.empty()) {
    out << "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      out << (first ? "" : ",\n") << pad << json(it.key()).dump() << ": ";
      write(out, it.value(), indent + 2);
      first = false;
    }
    out << "\n" << std::string(static_cast<std::size_t>(indent), ' ') << "}";
  } else if (j.is_array() && multiLine(j)) {
    out << "[\n";
    for (std::size_t k = 0; k < j.size(); ++k) {
      out << (k ? ",\n" : "") << pad;
      write(out, j[k], indent + 2);
    }
    out << "\n" << std::string(static_cast<std::size_t>(indent), ' ') << "]";
  } else {
    out << j.dump();
  }
}

}  // namespace

// One floor of `count` beams on a square grid of 6000 mm bays: along x, then along y, row by
// row, every beam between two grid joints.
json beamGrid(const SynthOptions& o) {
  check(o.gridBeams >= 1 && o.gridBeams <= kSynthMaxGridBeams,
        "grid beams must be 1 to " + std::to_string(kSynthMaxGridBeams) + ", got " +
            std::to_string(o.gridBeams));
  constexpr double kSpan = 6000.0;
  // n bays each way hold 2n(n+1) beams.
  int n = 1;
  while (2 * n * (n + 1) < o.gridBeams) ++n;
  const auto node = [n](int i, int j) { return 1 + i * (n + 1) + j; };
  json beams = json::array();
  int id = 1;
  const auto add = [&](int i1, int j1, int i2, int j2) {
    beams.push_back(
        json::array({0, id++, 0, node(i1, j1), node(i2, j2), i1 * kSpan, j1 * kSpan, i2 * kSpan,
                     j2 * kSpan, "1,300,600", kMatConcrete, 1, 0, 0, 0, 0, 0}));
  };
  for (int j = 0; j <= n && id <= o.gridBeams; ++j)
    for (int i = 0; i < n && id <= o.gridBeams; ++i) add(i, j, i + 1, j);
  for (int i = 0; i <= n && id <= o.gridBeams; ++i)
    for (int j = 0; j < n && id <= o.gridBeams; ++j) add(i, j, i, j + 1);
  json floor;
  floor["id"] = 1;
  floor["record"] = json::array({1, 3300});
  floor["beams"] = std::move(beams);
  json model;
  model["project"] = {{"name", o.name}, {"lengthUnit", "mm"}};
  model["standardFloors"] = json::array({std::move(floor)});
  model["storeys"] = json::array({{{"name", "F1"}, {"standardFloor", 1}, {"elevation", 0}}});
  wholeAsIntegers(model);
  return model;
}

json synthModel(const SynthOptions& o) {
  if (o.gridBeams > 0) return beamGrid(o);
  check(o.storeys >= 1 && o.storeys <= kSynthMaxStoreys, "storeys must be 1 to " +
                                                             std::to_string(kSynthMaxStoreys) +
                                                             ", got " + std::to_string(o.storeys));
  check(o.baysX >= kSynthMinBays && o.baysX <= kSynthMaxBays && o.baysY >= kSynthMinBays &&
            o.baysY <= kSynthMaxBays,
        "bays must be " + std::to_string(kSynthMinBays) + " to " + std::to_string(kSynthMaxBays) +
            " each way, got " + std::to_string(o.baysX) + "," + std::to_string(o.baysY));

  // Storeys from the ground: podium, bands of typical storeys, the roof storey.
  std::vector<Role> floors;
  std::vector<std::size_t> storeyFloor;
  const int podium = o.storeys >= 4 ? 2 : o.storeys >= 2 ? 1 : 0;
  const int roof = o.storeys >= 2 ? 1 : 0;
  const int typical = o.storeys - podium - roof;
  if (podium) floors.push_back(Role::Podium);
  for (int s = 0; s < podium; ++s) storeyFloor.push_back(0);
  const int bands = typical > 0 ? (typical + kTypicalBand - 1) / kTypicalBand : 0;
  for (int b = 0; b < bands; ++b) floors.push_back(Role::Typical);
  for (int s = 0; s < typical; ++s)
    storeyFloor.push_back(static_cast<std::size_t>(podium ? 1 : 0) +
                          static_cast<std::size_t>(s * bands / typical));
  if (roof) {
    floors.push_back(Role::Roof);
    storeyFloor.push_back(floors.size() - 1);
  }
  if (o.distinct) {
    // The same roles storey by storey, each its own floor with its own seed.
    std::vector<Role> own;
    for (const std::size_t f : storeyFloor) own.push_back(floors[f]);
    floors = std::move(own);
    for (std::size_t s = 0; s < storeyFloor.size(); ++s) storeyFloor[s] = s;
  }

  json model;
  model["project"] = {{"name", o.name}, {"lengthUnit", "mm"}};
  json standardFloors = json::array();
  for (std::size_t k = 0; k < floors.size(); ++k) {
    FloorBuilder builder(o.baysX, o.baysY, specOf(floors[k], floors.size() == 1),
                         Rng(o.seed).next() ^ (0x9E3779B97F4A7C15ULL * (k + 1)));
    standardFloors.push_back(builder.build(static_cast<int>(k + 1)));
  }
  model["standardFloors"] = std::move(standardFloors);
  json storeys = json::array();
  for (std::size_t s = 0; s < storeyFloor.size(); ++s) {
    json st;
    st["name"] = "F" + std::to_string(s + 1);
    st["standardFloor"] = static_cast<int>(storeyFloor[s] + 1);
    if (s == 0) st["elevation"] = 0;
    storeys.push_back(std::move(st));
  }
  model["storeys"] = std::move(storeys);
  wholeAsIntegers(model);
  return model;
}

void writeModelJson(std::ostream& out, const json& model) {
  write(out, model, 0);
  out << "\n";
}

}  // namespace structifc
