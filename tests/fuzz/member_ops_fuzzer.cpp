// The member operations fed with mutated records. The input picks an operation and one of
// its seed cases (real records of the example models), then edits the records field by
// field: any value in any field, records cut short or grown, numbers nudged or copied from
// another field (coincident ends, parallel lines). Every call either builds or fails with
// a structifc::Error; what it builds must be valid IFC4 and must write.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/floor_record.hpp"
#include "members/slabs/slab_hole_fit.hpp"
#include "members/walls/wall_hole_fit.hpp"
#include "structifc.hpp"

namespace {

using structifc::Record;
using structifc::Value;
namespace ifc = structifc::ifc;

// Reads the fuzz input front to back; zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
  bool empty() const { return n_ == 0; }
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  double real() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string text(std::size_t maxLen) {
    std::string s;
    const std::size_t len = byte() % (maxLen + 1);
    for (std::size_t i = 0; i < len && n_ > 0; ++i) s += static_cast<char>(byte());
    return s;
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

const double kInteresting[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 1e-9, -1e-9, 1e-300, 6000.0, 3000.0, -3000.0, 7200.0, 9999.0, 100.0,
    10.0, 90.0, 180.0, 360.0,
    // the edges of the fields' ranges, inside and out
    1e7, -1e7, 1.0000001e7, 1e-4, 9.9e-5, 1e5, 100001.0, 1e6, 1000001.0, 1e12,
    9007199254740994.0,  // beyond 2^53
    1e15, 1e154, 1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
constexpr std::size_t kInterestingCount = sizeof kInteresting / sizeof kInteresting[0];

std::string numberText(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

double someNumber(Bytes& in) {
  const std::uint8_t tag = in.byte();
  switch (tag % 4) {
    case 0: return kInteresting[in.byte() % kInterestingCount];
    case 1: return static_cast<std::int8_t>(in.byte());
    case 2: return static_cast<std::int16_t>(in.byte() << 8 | in.byte()) * 10.0;
    default: return in.real();
  }
}

Value someValue(Bytes& in, int depth = 0) {
  switch (in.byte() % 9) {
    case 0: return {};
    case 1: return in.byte() % 2 == 1;
    case 2: return static_cast<std::int64_t>(static_cast<std::int8_t>(in.byte()));
    case 3: return static_cast<std::int64_t>(static_cast<std::int16_t>(in.byte() << 8 | in.byte()));
    case 4: return someNumber(in);
    case 5: return in.text(16);
    case 6: {  // a section string or number list: numbers between commas, maybe one missing
      std::string s;
      const int n = in.byte() % 8;
      for (int i = 0; i < n; ++i) {
        const double d = someNumber(in);
        s += (d == std::floor(d) && std::abs(d) < 1e9 ? std::to_string(static_cast<long long>(d))
                                                      : numberText(d));
        if (i + 1 < n || in.byte() % 2) s += ',';
      }
      return s;
    }
    case 7: {
      Value::List list;
      const int n = depth < 3 ? in.byte() % 4 : 0;
      for (int i = 0; i < n; ++i) list.push_back(someValue(in, depth + 1));
      return list;
    }
    default: return in.text(4);
  }
}

// Moves a number a little (or a lot); in a list, nudges one of its items.
void nudge(Value& v, Bytes& in, const Record& record) {
  if (v.is_list()) {
    Value::List list = v.as_list();
    if (list.empty()) return;
    nudge(list[in.byte() % list.size()], in, record);
    v = std::move(list);
    return;
  }
  static const double kDeltas[] = {1e-12, 1e-9, 1e-6, 1e-3, 0.5, 1.0, 10.0, 150.0, 1000.0};
  const std::uint8_t how = in.byte();
  const double base = v.is_number() ? v.as_real() : 0.0;
  switch (how % 4) {
    case 0: v = base + kDeltas[in.byte() % 9]; break;
    case 1: v = base - kDeltas[in.byte() % 9]; break;
    case 2: v = -base; break;
    default:
      if (!record.empty()) v = record[in.byte() % record.size()];  // e.g. an end onto the other
  }
}

void mutate(Record& r, Bytes& in) {
  const std::uint8_t action = in.byte();
  const std::size_t at = r.empty() ? 0 : in.byte() % r.size();
  switch (action % 5) {
    case 0:
      if (!r.empty()) r[at] = someValue(in);
      break;
    case 1: r.resize(at); break;
    case 2: r.push_back(someValue(in)); break;
    default:
      if (!r.empty()) nudge(r[at], in, r);
  }
}

Value list(std::vector<Value> items) {
  return Value::List(std::move(items));
}
Value pt(double x, double y, double z) {
  return list({x, y, z});
}
Value piece(Value a, Value b) {
  return list({std::move(a), std::move(b)});
}

// ------------------------------------------------------------------- seed cases

// Records of the example frame (a square bay from J1 to J4) and the example tower.
const Record kBeams[] = {
    {0, 1, 0, "J1", "J2", 0, 0, 6000, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0},
    {0, 2, 0, "J2", "J3", 6000, 0, 6000, 6000, "1,300,600", 6, 1, 0, 0, 0, 0, 0},
    {0, 3, 0, "J3", "J4", 6000, 6000, 0, 6000, "1,300,600", 6, 1, 0, 0, 0, 0, 0},
    {0, 4, 0, "J4", "J1", 0, 6000, 0, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0},
    {0, 5, 150, "J1", "J3", 0, 0, 6000, 6000, "1,300,700", 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 9, 0, "J2", "J4", 6000, 0, 0, 6000, "101,400,700,200,400,10,16", 1, 101, 0, 0, 0, 0, 0},
    {0, 33, 0, "J1", "J2", 0, 0, 6000, 0, "21,300,600,400", 1, 21, 0, 0, 0, 0, 0},
    {0, 34, 0, "J2", "J3", 6000, 0, 6000, 6000, "22,250,16,600,400,10", 5, 22, 0, 0, 0, 0, 0},
    {0, 35, 0, "J3", "J4", 6000, 6000, 0, 6000, "23,300,600,400,20,20", 5, 23, 0, 0, 0, 0, 0},
    {0, 36, 0, "J1", "J2", 0, 0, 6000, 0, "1,300,600", 1, 1, 0, 0, 0, 0, -1, 3000, -3000},
    {0, 28, 0, "J2", "J3", 6000, 0, 6000, 6000, "1,300,600", 1, 1, 0, -300, 0, 0, 0, 0, 0},
};

const Record kSubBeams[] = {
    {0, 21, 3000, 0, 0, 3000, 6000, 0, nullptr, nullptr, "1,250,500", 6, 1},
    {0, 22, 0, 3000, 0, 6000, 3000, -200, 0, 0, "101,400,700,200,400,10,16", 1, 101},
    {0, 23, 0, 0, 0, 6000, 6000, 0, 0, 0, "21,300,600,400", 1, 21},
};

const Record kColumns[] = {
    {0, 11, 0, 0, 0, 0, 0, "1,500,500", 0, 0, 1, 6, 0},
    {0, 12, 0, 0, 0, 6000, 0, "101,600,600,300,300,12,20", 0, 0, 101, 6, 0},
    {0, 1, 0, 0, 0, 0, 0, "102,700,700,20", 0, 0, 102, 5, 0},
    {0, 6, 0, 0, 0, 8000, 7200, "30,900,900,700,700", 0, 0, 30, 1, 0},
    {0, 7, 0, 0, 0, 8000, 14400, "3,700", 0, 0, 3, 1, 0},
    {0, 9, 0, 100, 0, 16000, 0, "1,400,900", -45, 0, 1, 1, 0},
};

const Record kBraces[] = {
    {0, 31, 1, 2, 0, 0, 0, 0, 0, 1, 0, 0, 6000, 6000, 6000, "1,200,200", 6, 1, 0, 0},
    {0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 7200, "2,300,300,12,16", 5, 2, 0, -700},
};

const Record kWalls[] = {
    {0, 41, 0, 0, "J1", "J2", 0, 0, 6000, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 42, 0, 0, "J2", "J3", 6000, 0, 6000, 6000, 200, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 43, 50, 0, "J3", "J4", 6000, 6000, 0, 6000, 250, 1, 1, -600, -300, 0, 0, 0, 0},
    {0, 44, 0, 0, "J4", "J1", 0, 6000, 0, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0},
    {0, 9, 0, 0, "J1", "J2", 0, 0, 6000, 0, 200, 1, 1, -600, -600, 0, 0, 0, -1, 3000, -3000},
};

const Record kWallHoles[] = {
    {0, 0, 900, 2100}, {1, 900, 600, 1200}, {-1, 0, 1000, 2100}, {1500, 900, 1200, 1200}};

const Record kSlabs[] = {
    {0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51},
    {0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,300,300,", 120, 0, 52},
    {0, "0,6000,6000,", "0,0,6000,", "0,0,0,", 9999, 0, 14, "X3Y0;"},
    {0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,300,", 120, 0, 53},
    {0, "6000,0,", "0,0,", "0,0,", 9999, 0, 41, "X2Y0;"},
    {0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 0, 0, 54},
};

Value squareCords(double dz) {
  return list({piece(pt(0, 0, 0), pt(6000, 0, 0)), piece(pt(6000, 0, 0), pt(6000, 6000, dz)),
               piece(pt(6000, 6000, dz), pt(0, 6000, dz)), piece(pt(0, 6000, dz), pt(0, 0, 0))});
}

Value arcCords() {
  return list({piece(pt(6000, 0, 0), pt(0, 0, 0)),
               list({list({3000, -3000}), list({0, 0}), list({6000, 0})})});
}

const Record kFoldedProps[] = {
    {0, "FoldedSlab_nPt", "4,4"},
    {0, "FoldedSlab_PosWid",
     "1000,1000,2000,1000,2000,2000,1000,2000,1000,1000,2000,1000,200,2000,1000,2000,2000,200,"
     "2000,2000,1000,2000,200,1000,2000,1000,1000,200,300,120"},
};

const Record kSlabHoles[] = {{1, 0, 0, 0, 0, 1, "1,900,600", 0, 2000, 2000},
                             {1, 0, 800, -1800, 0, 1, "1,1000,1000", 0, 3000, 3000}};

// Second holes for the fit of a panel's holes: turned past the edge, overlapping the first
// seed hole, wholly outside. A table of its own, so that the seed corpus keeps its meaning.
const Record kFitSlabHoles[] = {{2, 0, 600, 700, 30, 1, "1,800,600", 0, 0, 0},
                                {3, 0, 0, 0, 0, 1, "1,900,600", 0, 2500, 2300},
                                {4, 0, 0, 0, 0, 1, "1,900,600", 0, 7000, 2000}};

const Record kCantiSlabs[] = {
    {0, 61, 0, 0, -1, 0, 1500, 120, 0, 0, 6000, 0, "G1", 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 1, 0, 1200, 150, 0, 0, 6000, 0, "X2Y0;", -1, 3000, -3000, 0, 0},
    {0, 2, 0, 0, -1, 0, 1800, 0, 6000, 0, 6000, 6000, "X3Y0;", 0, 0, 0, 0, 0},
};

template <class T, std::size_t N>
const T& pick(const T (&table)[N], std::uint8_t b) {
  return table[b % N];
}

// The records one call reads, as the mutations see them: [0] the member, then the records
// around it, then the standard floor and a record of the loose scalars.
struct Call {
  std::vector<Record> records;
};

void mutateAll(Call& call, Bytes& in) {
  for (int i = 0; i < 24 && !in.empty(); ++i)
    mutate(call.records[in.byte() % call.records.size()], in);
  // To see what a finding called: STRUCTIFC_FUZZ_PRINT=1 ./member_ops FILE
  if (std::getenv("STRUCTIFC_FUZZ_PRINT"))
    for (const Record& r : call.records) std::fprintf(stderr, "%s\n", text(Value::List(r)).c_str());
}

const Record kStdFlr{1, 3000};

structifc::JointBeams beamsAtJoints(const Record& beam, const std::vector<Record>& others) {
  structifc::JointBeams out;
  for (const Record& o : others)
    for (std::size_t end : {std::size_t{3}, std::size_t{4}})
      if (beam.size() > end && o.size() > 4 && (o[3] == beam[end] || o[4] == beam[end]))
        out.emplace_back(beam[end], o);
  return out;
}

// What the openings of a host remove: finite, and never more than lies within the host nor
// than the opening itself.
void checkFits(const std::vector<structifc::OpeningFit>& fits) {
  for (const structifc::OpeningFit& f : fits) {
    const double slack = 1e-9 * f.area;
    if (!std::isfinite(f.area) || !std::isfinite(f.inside) || !std::isfinite(f.removed) ||
        f.removed < 0 || f.removed > f.inside + slack || f.inside > f.area + slack) {
      std::fprintf(stderr, "opening fit out of order: area %g, inside %g, removed %g\n", f.area,
                   f.inside, f.removed);
      std::abort();
    }
  }
}

void run(ifc::File& file, Bytes& in) {
  const std::uint8_t op = in.byte(), variant = in.byte();
  switch (op % 8) {
    case 0: {  // a beam and the beams that frame into its joints
      Call c{{pick(kBeams, variant), pick(kBeams, in.byte()), pick(kBeams, in.byte()), kStdFlr}};
      mutateAll(c, in);
      const std::vector<Record> others{c.records[1], c.records[2]};
      structifc::CreateBeam(file, c.records[0], c.records[3], beamsAtJoints(c.records[0], others));
      break;
    }
    case 1: {
      Call c{{pick(kSubBeams, variant), kStdFlr}};
      mutateAll(c, in);
      structifc::CreateSubBeam(file, c.records[0], c.records[1]);
      break;
    }
    case 2: {
      Call c{{pick(kColumns, variant), kStdFlr}};
      mutateAll(c, in);
      structifc::CreateColumn(file, c.records[0], c.records[1]);
      break;
    }
    case 3: {
      Call c{{pick(kBraces, variant), kStdFlr}};
      mutateAll(c, in);
      structifc::CreateBrace(file, c.records[0], c.records[1]);
      break;
    }
    case 4: {  // a wall with the walls and beams at its joints
      Call c{{pick(kWalls, variant), pick(kWalls, in.byte()), pick(kWalls, in.byte()),
              pick(kBeams, in.byte()), pick(kBeams, in.byte()), kStdFlr}};
      mutateAll(c, in);
      const Record& wall = c.records[0];
      structifc::JointWalls walls;
      structifc::JointBeamSets beams;
      for (std::size_t end : {std::size_t{4}, std::size_t{5}}) {
        if (wall.size() <= end) continue;
        for (std::size_t k : {std::size_t{1}, std::size_t{2}})
          if (c.records[k].size() > 5 &&
              (c.records[k][4] == wall[end] || c.records[k][5] == wall[end]))
            walls.emplace_back(wall[end], c.records[k]);
        beams.emplace_back(wall[end],
                           std::vector<structifc::RecordRef>{c.records[3], c.records[4]});
      }
      structifc::CreateWall(file, wall, c.records[5], walls, beams);
      break;
    }
    case 5: {
      Call c{{pick(kWalls, variant), pick(kWallHoles, in.byte()), pick(kWallHoles, in.byte())}};
      mutateAll(c, in);
      const std::vector<Record> holes(c.records.begin() + 1, c.records.end());
      // Where the holes lie in the wall's elevation, as the export checks them first.
      const structifc::WallRecord wall = structifc::decodeWall(c.records[0]);
      checkFits(structifc::fitWallHoles(
          wall, structifc::wallHeights(wall, structifc::decodeFloor(kStdFlr)),
          structifc::decodeWallHoles(wall.plan.id, holes)));
      structifc::CreateHolesInWall(file, c.records[0], holes);
      break;
    }
    case 6: {  // a slab panel, then its holes in what it built
      const std::uint8_t shape = in.byte();
      const Value cords = shape % 3 == 0   ? squareCords(0)
                          : shape % 3 == 1 ? squareCords(300)
                                           : arcCords();
      Call c{{pick(kSlabs, variant),
              cords.as_list(),
              kFoldedProps[0],
              kFoldedProps[1],
              pick(kSlabHoles, in.byte()),
              pick(kBeams, in.byte()),
              kStdFlr,
              {120}}};
      mutateAll(c, in);
      const bool folded = shape % 2 == 0, withAdj = shape % 5 == 0;
      const std::vector<Record> props =
          folded ? std::vector<Record>{c.records[2], c.records[3]} : std::vector<Record>{};
      const std::vector<Record> adj =
          withAdj ? std::vector<Record>{c.records[5]} : std::vector<Record>{};
      const Value flrTk = c.records[7].empty() ? Value() : c.records[7][0];
      const auto built = structifc::CreateSlab(file, c.records[0], c.records[6], flrTk,
                                               Value::List(c.records[1]), adj, props);
      if (built && !built->empty()) {
        const structifc::SlabRecord slab = structifc::decodeSlab(c.records[0]);
        const std::vector<structifc::SlabHoleRecord> holes{
            structifc::decodeSlabHole(c.records[4], slab.label),
            structifc::decodeSlabHole(pick(kFitSlabHoles, shape), slab.label)};
        checkFits(structifc::fitSlabHoles(slab, holes, {}));
        structifc::CreateHolesInSlab(file, built->front(), c.records[0], {c.records[4]}, flrTk);
      }
      break;
    }
    default: {  // a cantilever slab beside the slab panels it may take its thickness from
      Call c{{pick(kCantiSlabs, variant), pick(kSlabs, in.byte()), kStdFlr, {150}}};
      mutateAll(c, in);
      const Value flrTk = c.records[3].empty() ? Value() : c.records[3][0];
      structifc::CreateCantiSlab(file, c.records[0], c.records[2], flrTk, {c.records[1]});
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const structifc::ScopedMessageSink quiet([](const std::string&) {});
  ifc::File file;
  ifc::setupProject(file);
  Bytes in(data, size);
  try {
    run(file, in);
  } catch (const structifc::Error&) {
    return 0;
  }
  const std::vector<std::string> problems = ifc::validate(file);
  if (!problems.empty()) {
    std::fprintf(stderr, "built an invalid file: %s\n", problems.front().c_str());
    std::abort();
  }
  (void)file.to_string();
  return 0;
}
