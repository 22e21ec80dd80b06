#include "export/connections.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "export/joint_fan.hpp"
#include "export/number_list.hpp"
#include "geometry/joint_limits.hpp"
#include "geometry/vector.hpp"
#include "members/beams/adjust.hpp"
#include "members/beams/beam_record.hpp"

namespace structifc {
namespace {

// A member continuing within this angle of straight through a joint runs on as one.
constexpr double kStraightThroughTol = 0.01;
// A beam within this angle of a wall's direction runs along the wall, not across it.
constexpr double kParallelTol = 0.01;
// A beam end this close to an outline edge lies on it.
constexpr double kOnOutlineTol = 1.0;

// The fields read here, from the record tables.
constexpr std::size_t kBeamId = tables::beam["id"].index;
constexpr std::size_t kBeamJoint1 = tables::beam["joint1"].index;
constexpr std::size_t kBeamJoint2 = tables::beam["joint2"].index;
constexpr std::size_t kBeamX1 = tables::beam["x1"].index;
constexpr std::size_t kBeamY1 = tables::beam["y1"].index;
constexpr std::size_t kBeamX2 = tables::beam["x2"].index;
constexpr std::size_t kWallJoint1 = tables::wall["joint1"].index;
constexpr std::size_t kWallX1 = tables::wall["x1"].index;
constexpr std::size_t kWallArcFlag = tables::wall["arcFlag"].index;
constexpr std::size_t kSlabVx = tables::slab["vx"].index;
constexpr std::size_t kSlabVy = tables::slab["vy"].index;
// Joints come in pairs and coordinates as x1, y1, x2, y2 in both kinds of record.
static_assert(tables::beam["joint2"].index == kBeamJoint1 + 1 &&
              tables::wall["joint2"].index == kWallJoint1 + 1);
static_assert(tables::beam["y2"].index == kBeamX1 + 3 && tables::wall["y2"].index == kWallX1 + 3);

// Joint identifiers compare as values do: numerically across integer and real.
std::string jointKey(const Value& v) {
  if (v.is_number()) return "n" + formatReal(v.as_real());
  return "t" + text(v);
}

using Ends = FloorConnections::Ends;
using JointIndex = FloorConnections::JointIndex;

// jointAt: index of the first joint; coordsAt: index of x1 (y1, x2, y2 follow). `keyed`: with
// the joints' keys, for the index.
Ends ends(const Record& r, std::size_t jointAt, std::size_t coordsAt, bool keyed = true) {
  Ends e;
  if (r.size() < coordsAt + 4) return e;
  e.j1 = r[jointAt];
  e.j2 = r[jointAt + 1];
  for (std::size_t i = coordsAt; i < coordsAt + 4; ++i)
    if (!r[i].is_number()) return e;
  if (e.j1.is_none() || e.j2.is_none() || e.j1.is_list() || e.j2.is_list()) return e;
  e.p1 = Vector(r[coordsAt].as_real(), r[coordsAt + 1].as_real(), 0);
  e.p2 = Vector(r[coordsAt + 2].as_real(), r[coordsAt + 3].as_real(), 0);
  if (keyed) {
    e.k1 = jointKey(e.j1);
    e.k2 = jointKey(e.j2);
  }
  // A member without plan length has no direction to meet others by; it fails on its own
  // and must not take the members at its joints down with it.
  e.usable = !(e.p1 == e.p2);
  return e;
}

std::string point(const Vector& p) {
  return "(" + formatReal(p.x) + ", " + formatReal(p.y) + ")";
}

// The end of `e` at the joint of `key` (identifiers compare as jointKey has them).
const Vector& endAt(const Ends& e, const std::string& key) {
  return e.k1 == key ? e.p1 : e.p2;
}

// The members at each joint. Those whose end lies away from where the joint's first member
// has it get a fault and stay out of the index: adjusting them against each other would
// reach across the floor. Notes in each member's ends where their joints' lists lie.
JointIndex indexJoints(std::vector<Ends>& members, const RecordTable& table, std::size_t idAt,
                       const std::vector<Record>& records, std::vector<std::string>& faults) {
  JointIndex idx;
  faults.assign(members.size(), std::string());
  const auto add = [&](const std::string& key, std::size_t i) {
    const auto [it, fresh] = idx.at.try_emplace(key, static_cast<std::uint32_t>(idx.lists.size()));
    if (fresh) idx.lists.emplace_back();
    idx.lists[it->second].push_back(i);
    return it->second;
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    Ends& e = members[i];
    if (!e.usable) continue;
    e.list1 = e.list2 = add(e.k1, i);
    if (!(e.j2 == e.j1)) e.list2 = add(e.k2, i);
  }
  const auto label = [&](std::size_t i) { return memberLabel(table, records[i][idAt]); };
  for (const auto& [key, where] : idx.at) {
    std::vector<std::size_t>& list = idx.lists[where];
    if (list.size() < 2) continue;
    const std::size_t first = list.front();
    const Ends& f = members[first];
    const Value& jt = f.k1 == key ? f.j1 : f.j2;
    const Vector& at = endAt(f, key);
    std::vector<std::size_t> kept{first};
    for (std::size_t k = 1; k < list.size(); ++k) {
      const std::size_t i = list[k];
      const Vector& p = endAt(members[i], key);
      const double apart = (p - at).Length();
      if (apart <= kJointPositionTol) {
        kept.push_back(i);
        continue;
      }
      if (faults[i].empty())
        faults[i] = "joint " + text(jt) + " at " + point(p) + " lies " + formatReal(apart) +
                    " from where " + label(first) + " has it, at " + point(at) +
                    ": one identifier for two places (the ends of one joint lie within " +
                    formatReal(kJointPositionTol) + ")";
    }
    if (kept.size() == 1 && faults[first].empty()) {
      const std::size_t other = list[1];
      const Vector& p = endAt(members[other], key);
      faults[first] = "joint " + text(jt) + " at " + point(at) + " lies " +
                      formatReal((p - at).Length()) + " from where " + label(other) +
                      " has it, at " + point(p) +
                      ": one identifier for two places (the ends of one joint lie within " +
                      formatReal(kJointPositionTol) + ")";
    }
    list = std::move(kept);
  }
  return idx;
}

// The members met by `self` at its joint `jt` (one of its own), as (joint, index) in the
// order the operations want, appended to `out`.
void neighboursAt(std::size_t self, const Value& jt, std::uint32_t list,
                  const std::vector<Ends>& members, const JointIndex& idx,
                  std::vector<std::pair<Value, std::size_t>>& out) {
  if (list == Ends::kNoList) return;
  const Vector da = members[self].away(jt);
  struct Candidate {
    std::size_t index;
    double skew;  // distance from a right angle
  };
  const std::vector<std::size_t>& atJoint = idx.lists[list];
  // A joint meets a handful of members: sorted in place without the merge buffer that a
  // stable sort takes from the heap. Without a NaN skew the order is a strict weak one, and
  // every stable sort gives the same sequence.
  constexpr std::size_t kInPlace = 16;
  std::array<Candidate, kInPlace> few;
  std::vector<Candidate> many;
  const bool inPlace = atJoint.size() <= kInPlace;
  std::size_t n = 0;
  bool ordered = true;
  for (std::size_t b : atJoint) {
    if (b == self) continue;
    const double angle = da.getAngle(members[b].away(jt));
    if (angle > std::numbers::pi - kStraightThroughTol) continue;
    const Candidate c{b, std::abs(angle - std::numbers::pi / 2)};
    ordered = ordered && !std::isnan(c.skew);
    if (inPlace)
      few[n] = c;
    else
      many.push_back(c);
    ++n;
  }
  Candidate* const first = inPlace ? few.data() : many.data();
  const auto before = [](const Candidate& x, const Candidate& y) { return x.skew > y.skew; };
  if (inPlace && ordered) {
    for (std::size_t i = 1; i < n; ++i) {
      const Candidate c = first[i];
      std::size_t j = i;
      for (; j > 0 && before(c, first[j - 1]); --j) first[j] = first[j - 1];
      first[j] = c;
    }
  } else {
    std::stable_sort(first, first + n, before);
  }
  out.reserve(out.size() + n);
  for (std::size_t i = 0; i < n; ++i) out.emplace_back(jt, first[i].index);
}

// The members met by `self` at its joints.
std::vector<std::pair<Value, std::size_t>> neighbours(std::size_t self,
                                                      const std::vector<Ends>& members,
                                                      const JointIndex& idx) {
  std::vector<std::pair<Value, std::size_t>> out;
  const Ends& a = members[self];
  if (!a.usable) return out;
  neighboursAt(self, a.j1, a.list1, members, idx, out);
  if (!(a.j2 == a.j1)) neighboursAt(self, a.j2, a.list2, members, idx, out);
  return out;
}

// Entries act on the end independently, so the last that moves it and the first that folds
// back decide it; an entry whose angle is this far from parallel (its sine at least this)
// moves the end by at most the wider width / sine, well within the fold-back limit, and so do
// all entries after it. Only an eccentric entry, kept out of the fans, moves an end further.
constexpr double kNoFoldBackSine = 1.1 / kMaxEndMoveWidths;
static_assert(kNoFoldBackSine > 1.0 / kMaxEndMoveWidths);

bool isArcWall(const Record& w) {
  return w.size() > kWallArcFlag && w[kWallArcFlag].is_number() && w[kWallArcFlag].as_real() < 0;
}

// The beam's mean vertical offset, for the panels along it.
double offsetOf(const Record& beam) {
  auto num = [&](const FieldSpec& f) {
    return f.index < beam.size() && beam[f.index].is_number() ? beam[f.index].as_real() : 0.0;
  };
  const RecordTable& t = tables::beam;
  return 0.5 * (num(t["hDiff1"]) + num(t["zDiff1"])) + 0.5 * (num(t["hDiff2"]) + num(t["zDiff2"]));
}

double distanceToSegment(const Vector& p, const Vector& a, const Vector& b) {
  const Vector ab = b - a;
  const double len2 = ab.dot(ab);
  double t = len2 > 0 ? (p - a).dot(ab) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return (p - (a + ab * t)).Length();
}

// A beam from p1 to p2 lies along the edge a-z when both its ends are on the edge's line and
// it covers more than the tolerance of the edge: it may end at the corners or run past them.
bool alongEdge(const Vector& p1, const Vector& p2, const Vector& a, const Vector& z) {
  if (distanceToSegment(p1, a, z) <= kOnOutlineTol && distanceToSegment(p2, a, z) <= kOnOutlineTol)
    return true;
  const Vector az = z - a;
  const double length = az.Length();
  if (length <= kOnOutlineTol) return false;
  const Vector u = az * (1.0 / length);
  const auto offLine = [&](const Vector& p) {
    const Vector ap = p - a;
    return (ap - u * ap.dot(u)).Length();
  };
  if (offLine(p1) > kOnOutlineTol || offLine(p2) > kOnOutlineTol) return false;
  const double t1 = (p1 - a).dot(u), t2 = (p2 - a).dot(u);
  const double covered = std::min(length, std::max(t1, t2)) - std::max(0.0, std::min(t1, t2));
  return covered > kOnOutlineTol;
}

std::vector<std::pair<Vector, Vector>> outlineEdges(const Record& slab, const Value& cords) {
  std::vector<std::pair<Vector, Vector>> edges;
  std::vector<double> vx, vy;
  if (slab.size() > kSlabVy && slab[kSlabVx].is_text() && slab[kSlabVy].is_text()) {
    vx = parseNumberList(slab[kSlabVx].as_text());
    vy = parseNumberList(slab[kSlabVy].as_text());
  }
  const std::size_t n = std::min(vx.size(), vy.size());
  if (n >= 2) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = (i + 1) % n;
      edges.emplace_back(Vector(vx[i], vy[i], 0), Vector(vx[k], vy[k], 0));
    }
    return edges;
  }
  if (!cords.is_list()) return edges;
  for (const Value& piece : cords.as_list()) {
    if (!piece.is_list() || piece.size() != 2) continue;
    const Value& a = piece[0];
    const Value& b = piece[1];
    edges.emplace_back(Vector(a[0].as_real(), a[1].as_real(), 0),
                       Vector(b[0].as_real(), b[1].as_real(), 0));
  }
  return edges;
}

}  // namespace

struct FloorConnections::BeamFan {
  JointFan fan;
  std::vector<BeamRecord> beams;  // by position in the joint's list
  std::vector<JointMember> members;
  std::vector<double> widths;
};

FloorConnections::FloorConnections(const std::vector<Record>& beams,
                                   const std::vector<Record>& walls)
    : beams_(&beams), walls_(&walls) {
  beamEnds_.reserve(beams.size());
  for (const Record& b : beams) beamEnds_.push_back(ends(b, kBeamJoint1, kBeamX1));
  wallEnds_.reserve(walls.size());
  for (const Record& w : walls) wallEnds_.push_back(ends(w, kWallJoint1, kWallX1));
  beamIdx_ = indexJoints(beamEnds_, tables::beam, kBeamId, beams, beamFaults_);
  for (const auto& [key, at] : beamIdx_.at) {
    const std::vector<std::size_t>& list = beamIdx_.lists[at];
    if (list.size() <= kAllPairsUpTo) continue;
    auto f = std::make_shared<BeamFan>(BeamFan{.fan = JointFan({}, kStraightThroughTol)});
    std::vector<Vector> away;
    bool plain = true;
    for (const std::size_t b : list) {
      const Ends& e = beamEnds_[b];
      away.push_back(e.away(e.k1 == key ? e.j1 : e.j2));
      try {
        f->beams.push_back(decodeBeam(beams[b]));
        f->members.push_back(jointMember(beams[b]));
        f->widths.push_back(beamWidth(f->beams.back()));
      } catch (const Error&) {
        plain = false;
        break;
      }
      if (f->beams.back().eccentricity != 0 || f->members.back().line.ecc != 0) {
        plain = false;
        break;
      }
    }
    if (!plain) continue;
    f->fan = JointFan(std::move(away), kStraightThroughTol);
    beamFans_.resize(beamIdx_.lists.size());
    beamFans_[at] = std::move(f);
  }
  wallIdx_ = indexJoints(wallEnds_, tables::wall, tables::wall["id"].index, walls, wallFaults_);
}

void FloorConnections::beamEntries(std::size_t self, const Value& jt, std::uint32_t at,
                                   std::vector<std::pair<Value, std::size_t>>& out) const {
  // Most floors have no joint large enough.
  if (at >= beamFans_.size() || !beamFans_[at])
    return neighboursAt(self, jt, at, beamEnds_, beamIdx_, out);
  const BeamFan& f = *beamFans_[at];
  const std::vector<std::size_t>& list = beamIdx_.lists[at];
  const std::size_t pos =
      static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), self) - list.begin());
  const BeamRecord& own = f.beams[pos];
  const double w0 = f.widths[pos];

  // What the entry does, or nothing when it fails the beam.
  const auto step = [&](const JointFan::Entry& e) -> std::optional<EntryStep::Kind> {
    try {
      return stepEntry(own, w0, jt, f.members[e.pos]).kind;
    } catch (const Error&) {
      return std::nullopt;
    }
  };
  std::optional<JointFan::Entry> fails, foldsBack, moves;
  JointFan::Walk front = f.fan.front(pos);
  while (const auto e = front.next()) {
    if (std::cos(e->skew) >= kNoFoldBackSine) break;
    const auto kind = step(*e);
    if (!kind) {
      fails = e;
      break;
    }
    if (*kind == EntryStep::Kind::FoldsBack) {
      foldsBack = e;
      break;
    }
  }
  if (!fails) {
    JointFan::Walk back = f.fan.back(pos);
    while (const auto e = back.next()) {
      const auto kind = step(*e);
      // A failing entry lies along the beam, in front of every other: none moves the end.
      if (!kind) break;
      if (*kind == EntryStep::Kind::Moves) {
        moves = e;
        break;
      }
    }
  }
  std::vector<JointFan::Entry> picked;
  for (const auto& e : {fails, foldsBack, moves})
    if (e) picked.push_back(*e);
  std::sort(picked.begin(), picked.end(), [](const JointFan::Entry& a, const JointFan::Entry& b) {
    return a.skew != b.skew ? a.skew > b.skew : a.pos < b.pos;
  });
  for (const JointFan::Entry& e : picked) out.emplace_back(jt, list[e.pos]);
}

JointBeams FloorConnections::beamsAt(std::size_t i) const {
  JointBeams out;
  if (!beams_ || i >= beams_->size() || !beamFaults_[i].empty()) return out;
  const Ends& a = beamEnds_[i];
  if (!a.usable) return out;
  std::vector<std::pair<Value, std::size_t>> found;
  beamEntries(i, a.j1, a.list1, found);
  if (!(a.j2 == a.j1)) beamEntries(i, a.j2, a.list2, found);
  out.reserve(found.size());
  for (const auto& [jt, b] : found) out.emplace_back(jt, (*beams_)[b]);
  return out;
}

JointBeams FloorConnections::allBeamsAt(std::size_t i) const {
  JointBeams out;
  if (!beams_ || i >= beams_->size() || !beamFaults_[i].empty()) return out;
  for (const auto& [jt, b] : neighbours(i, beamEnds_, beamIdx_)) out.emplace_back(jt, (*beams_)[b]);
  return out;
}

JointWalls FloorConnections::wallsAt(std::size_t i) const {
  JointWalls out;
  if (!walls_ || i >= walls_->size() || !wallFaults_[i].empty()) return out;
  if (isArcWall((*walls_)[i]) || !wallEnds_[i].usable) return out;
  for (const auto& [jt, w] : neighbours(i, wallEnds_, wallIdx_)) out.emplace_back(jt, (*walls_)[w]);
  return out;
}

JointBeamSets FloorConnections::wallBeamsAt(std::size_t i) const {
  JointBeamSets out;
  if (!walls_ || i >= walls_->size() || !wallFaults_[i].empty()) return out;
  if (isArcWall((*walls_)[i]) || !wallEnds_[i].usable) return out;
  const Ends& w = wallEnds_[i];
  const Vector dir = w.p2 - w.p1;
  for (const Value* jt : {&w.j1, &w.j2}) {
    if (jt == &w.j2 && w.j2 == w.j1) break;
    const std::string& key = jt == &w.j1 ? w.k1 : w.k2;
    const auto it = beamIdx_.at.find(key);
    if (it == beamIdx_.at.end()) continue;
    std::vector<RecordRef> crossing;
    for (std::size_t b : beamIdx_.lists[it->second]) {
      const double angle = dir.getAngle(beamEnds_[b].p2 - beamEnds_[b].p1);
      if (angle < kParallelTol || angle > std::numbers::pi - kParallelTol) continue;
      // A beam at the far place of a shared identifier is no beam of this wall's end.
      const Ends& e = beamEnds_[b];
      if ((endAt(e, key) - endAt(w, key)).Length() > kJointPositionTol) continue;
      crossing.emplace_back((*beams_)[b]);
    }
    if (!crossing.empty()) out.emplace_back(*jt, std::move(crossing));
  }
  return out;
}

const std::string& FloorConnections::beamFault(std::size_t i) const {
  static const std::string none;
  return i < beamFaults_.size() ? beamFaults_[i] : none;
}

const std::string& FloorConnections::wallFault(std::size_t i) const {
  static const std::string none;
  return i < wallFaults_.size() ? wallFaults_[i] : none;
}

FloorConnections deriveConnections(const std::vector<Record>& beams,
                                   const std::vector<Record>& walls) {
  return FloorConnections(beams, walls);
}

namespace {
// The cell of `v` along an axis of `n` cells of `size` from `origin`, clamped to the grid:
// monotonic in `v`, so two boxes that meet always share a cell.
std::size_t cellOf(double v, double origin, double size, std::size_t n) {
  const double c = std::floor((v - origin) / size);
  if (!(c > 0)) return 0;
  return c >= static_cast<double>(n - 1) ? n - 1 : static_cast<std::size_t>(c);
}
}  // namespace

BeamLocator::BeamLocator(const std::vector<Record>& beams) : beams_(&beams) {
  for (std::size_t i = 0; i < beams.size(); ++i) {
    const Record& b = beams[i];
    if (b.size() < kBeamX1 + 4 || !b[kBeamX1].is_number() || !b[kBeamX1 + 1].is_number() ||
        !b[kBeamX1 + 2].is_number() || !b[kBeamX1 + 3].is_number()) {
      unplaced_.push_back(i);
      continue;
    }
    const double x1 = b[kBeamX1].as_real(), y1 = b[kBeamY1].as_real(), x2 = b[kBeamX2].as_real(),
                 y2 = b[kBeamX1 + 3].as_real();
    boxes_.push_back({std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), i});
  }
  const auto finite = [](const Box& b) {
    return std::isfinite(b.xMin) && std::isfinite(b.xMax) && std::isfinite(b.yMin) &&
           std::isfinite(b.yMax);
  };
  double x1 = -INFINITY, y1 = -INFINITY;
  x0_ = y0_ = INFINITY;
  for (const Box& b : boxes_) {
    if (!finite(b)) continue;
    x0_ = std::min(x0_, b.xMin), x1 = std::max(x1, b.xMax);
    y0_ = std::min(y0_, b.yMin), y1 = std::max(y1, b.yMax);
  }
  if (!(x0_ <= x1)) {  // no finite box: every box is tested
    for (std::uint32_t k = 0; k < boxes_.size(); ++k) everywhere_.push_back(k);
    return;
  }
  // About as many cells as beams, square in the floor's units where the floor allows.
  const double w = x1 - x0_, h = y1 - y0_;
  const double n = static_cast<double>(std::max<std::size_t>(boxes_.size(), 1));
  const double side = w > 0 && h > 0 ? std::sqrt(w * h / n) : std::max(w, h) / n;
  const auto count = [&](double extent) {
    if (!(side > 0) || !(extent > 0)) return std::size_t{1};
    return static_cast<std::size_t>(std::clamp(std::ceil(extent / side), 1.0, 1024.0));
  };
  nx_ = count(w), ny_ = count(h);
  cellW_ = w > 0 ? w / static_cast<double>(nx_) : 1.0;
  cellH_ = h > 0 ? h / static_cast<double>(ny_) : 1.0;
  // A box over many cells (a long beam at a slant) is tested for every query instead.
  constexpr std::size_t kMostCells = 64;
  std::vector<std::uint32_t> counts(nx_ * ny_ + 1, 0);
  std::vector<char> wide(boxes_.size(), 0);
  const auto forCells = [&](const Box& b, const auto& f) {
    const auto [i0, i1] = cellsX(b.xMin, b.xMax);
    const auto [j0, j1] = cellsY(b.yMin, b.yMax);
    for (std::size_t j = j0; j <= j1; ++j)
      for (std::size_t i = i0; i <= i1; ++i) f(j * nx_ + i);
  };
  for (std::uint32_t k = 0; k < boxes_.size(); ++k) {
    const Box& b = boxes_[k];
    const auto [i0, i1] = cellsX(b.xMin, b.xMax);
    const auto [j0, j1] = cellsY(b.yMin, b.yMax);
    if (!finite(b) || (i1 - i0 + 1) * (j1 - j0 + 1) > kMostCells) {
      wide[k] = 1;
      everywhere_.push_back(k);
      continue;
    }
    forCells(b, [&](std::size_t c) { ++counts[c + 1]; });
  }
  for (std::size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
  cellStart_ = counts;
  cellBoxes_.resize(cellStart_.back());
  for (std::uint32_t k = 0; k < boxes_.size(); ++k)
    if (!wide[k]) forCells(boxes_[k], [&](std::size_t c) { cellBoxes_[counts[c]++] = k; });
}

std::pair<std::size_t, std::size_t> BeamLocator::cellsX(double lo, double hi) const {
  return {cellOf(lo, x0_, cellW_, nx_), cellOf(hi, x0_, cellW_, nx_)};
}

std::pair<std::size_t, std::size_t> BeamLocator::cellsY(double lo, double hi) const {
  return {cellOf(lo, y0_, cellH_, ny_), cellOf(hi, y0_, cellH_, ny_)};
}

void BeamLocator::within(double xLo, double yLo, double xHi, double yHi,
                         std::vector<std::size_t>& out) const {
  out = unplaced_;
  for (const std::uint32_t k : everywhere_)
    if (boxes_[k].meets(xLo, yLo, xHi, yHi)) out.push_back(boxes_[k].beam);
  if (nx_ > 0 && xLo <= xHi && yLo <= yHi) {
    const auto [i0, i1] = cellsX(xLo, xHi);
    const auto [j0, j1] = cellsY(yLo, yHi);
    for (std::size_t j = j0; j <= j1; ++j)
      for (std::size_t i = i0; i <= i1; ++i) {
        const std::size_t c = j * nx_ + i;
        for (std::uint32_t at = cellStart_[c]; at < cellStart_[c + 1]; ++at) {
          const Box& b = boxes_[cellBoxes_[at]];
          if (b.meets(xLo, yLo, xHi, yHi)) out.push_back(b.beam);
        }
      }
  }
  // A box over several cells is found in each.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

std::vector<Record> adjacentBeams(const Record& slab, const Value& cords,
                                  const BeamLocator& locator) {
  const auto edges = outlineEdges(slab, cords);
  std::vector<Record> out;
  if (edges.empty()) return out;
  double lo[2] = {edges[0].first.x, edges[0].first.y}, hi[2] = {lo[0], lo[1]};
  for (const auto& [a, z] : edges)
    for (const Vector* p : {&a, &z}) {
      lo[0] = std::min(lo[0], p->x), lo[1] = std::min(lo[1], p->y);
      hi[0] = std::max(hi[0], p->x), hi[1] = std::max(hi[1], p->y);
    }
  // A floor has thousands of beams and panels: look closer only at beams whose box meets the
  // outline's, in floor order.
  std::vector<std::size_t> candidates;
  locator.within(lo[0] - kOnOutlineTol, lo[1] - kOnOutlineTol, hi[0] + kOnOutlineTol,
                 hi[1] + kOnOutlineTol, candidates);
  const std::vector<Record>& beams = locator.beams();
  for (const std::size_t i : candidates) {
    const Record& b = beams[i];
    const Ends e = ends(b, kBeamJoint1, kBeamX1, false);
    if (!e.usable) continue;
    for (const auto& [a, z] : edges) {
      if (alongEdge(e.p1, e.p2, a, z)) {
        // An adjoining-beam entry: the beam's identifier, its joints and its offset.
        out.push_back(Record{b[kBeamId], b[kBeamJoint1], b[kBeamJoint2], offsetOf(b)});
        break;
      }
    }
  }
  return out;
}

std::vector<Record> adjacentBeams(const Record& slab, const Value& cords,
                                  const std::vector<Record>& beams) {
  return adjacentBeams(slab, cords, BeamLocator(beams));
}

}  // namespace structifc
