/*
 * Turns JSON text into a checked Model and stops with a ModelError at the first fault it meets.
 * The text is scanned for nesting depth, parsed into one json tree and read top-down: the root
 * reads the floors, a floor its member lists and slabs, and a list its records through toRecord,
 * which converts the fields and then checks them against a layout. Order matters: floors come
 * before storeys, which look them up by id, and walls before the holes keyed by their identifiers.
 */
#include "app/model_reader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/georeference.hpp"
#include "app/record_layouts.hpp"

namespace structifc {
namespace {

using json = nlohmann::json;

std::string index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// With an empty path the key stands alone, so a fault at the top level reads "storeys" and not
// ".storeys".
std::string member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Anything over 40 characters is cut to 37 plus three dots, so a long list in the wrong place does
// not fill the message.
std::string describe(const json& j) {
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return std::string(j.type_name()) + " " + s;
}

// Where a value sits, made into text only when a message needs it: building the path of
// every field of every record costs more than reading the fields.
struct Path {
  // Points at a node in a caller's frame without owning it, so a Path must not outlive the call it
  // is passed to.
  const Path* parent = nullptr;
  const std::string* base = nullptr;  // the whole path when there is no parent
  std::size_t at = static_cast<std::size_t>(-1);

  // Recurses to the root and appends the indices on the way back: base "a.cords" with nodes 2 and
  // 0 gives "a.cords[2][0]". A node without a parent must have base set, since it is dereferenced
  // here.
  std::string str() const {
    const std::string head = parent ? parent->str() : *base;
    return at == static_cast<std::size_t>(-1) ? head : index(head, at);
  }
};

// Integers and reals stay distinct kinds, and lists are converted recursively. Objects have no
// counterpart in Value and end in the default case as a fault.
Value toValue(const json& j, const Path& where) {
  switch (j.type()) {
    case json::value_t::null: return {};
    case json::value_t::boolean: return j.get<bool>();
    case json::value_t::number_integer: return j.get<std::int64_t>();
    // The parser stores non-negative integers as unsigned, so ordinary ones come through here. The
    // result is a signed 64-bit integer: 9223372036854775807 still passes, one more is refused.
    case json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw ModelError(where.str(), "integer out of range: " + j.dump());
      return static_cast<std::int64_t>(u);
    }
    case json::value_t::number_float: return j.get<double>();
    case json::value_t::string: return j.get<std::string>();
    case json::value_t::array: {
      Value::List list;
      list.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        list.push_back(toValue(j[i], Path{&where, nullptr, i}));
      return list;
    }
    default: throw ModelError(where.str(), "expected a field value, got " + describe(j));
  }
}

Value toValue(const json& j, const std::string& path) {
  return toValue(j, Path{nullptr, &path});
}

Record toRecord(const json& j, const Path& where, const RecordLayout& layout) {
  if (!j.is_array())
    throw ModelError(where.str(), "expected a record (a list of fields), got " + describe(j));
  Record r;
  r.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) r.push_back(toValue(j[i], Path{&where, nullptr, i}));
  // An index of npos means the record as a whole is at fault (too few fields), so the path stops
  // at the record; otherwise it goes on to the field.
  if (const RecordFault f = checkRecord(r, layout))
    throw ModelError(
        f.index == static_cast<std::size_t>(-1) ? where.str() : index(where.str(), f.index),
        f.message);
  return r;
}

Record toRecord(const json& j, const std::string& path, const RecordLayout& layout) {
  return toRecord(j, Path{nullptr, &path}, layout);
}

// Without this check a misspelt optional key such as "colums" would count as absent, and its
// members would be dropped without a word.
void allowKeys(const json& obj, const std::string& path,
               std::initializer_list<std::string_view> keys) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || it.key() == k;
    if (!known) throw ModelError(member(path, it.key()), "unknown key");
  }
}

const json& object(const json& j, const std::string& path) {
  if (!j.is_object()) throw ModelError(path, "expected an object, got " + describe(j));
  return j;
}

const json& array(const json& j, const std::string& path) {
  if (!j.is_array()) throw ModelError(path, "expected a list, got " + describe(j));
  return j;
}

// An absent key gives an empty vector, the same as an empty list, so a caller that must tell them
// apart has to test for the key first. A key holding null is not absent: it is refused as not
// being a list.
std::vector<Record> records(const json& obj, std::string_view key, const std::string& path,
                            const RecordLayout& layout) {
  std::vector<Record> out;
  const auto it = obj.find(key);
  if (it == obj.end()) return out;
  const std::string p = member(path, key);
  const json& list = array(*it, p);
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(toRecord(list[i], Path{nullptr, &p, i}, layout));
  return out;
}

double number(const json& j, const std::string& path) {
  if (!j.is_number()) throw ModelError(path, "expected a number, got " + describe(j));
  return j.get<double>();
}

std::string string(const json& j, const std::string& path) {
  if (!j.is_string()) throw ModelError(path, "expected text, got " + describe(j));
  return j.get<std::string>();
}

// An outline piece: two grid nodes [x, y, dz] or an arc [centre, start, end] of [x, y].
void checkCords(const json& cords, const std::string& path) {
  array(cords, path);
  for (std::size_t i = 0; i < cords.size(); ++i) {
    const auto pp = [&] { return index(path, i); };  // only for a message
    const json& piece = cords[i];
    if (!piece.is_array() || (piece.size() != 2 && piece.size() != 3))
      throw ModelError(pp(), "expected an outline piece (two points, or an arc of three), got " +
                                 describe(piece));
    for (std::size_t k = 0; k < piece.size(); ++k) {
      const json& pt = piece[k];
      // Two coordinates are the minimum; further ones are allowed if numeric. Testing ok in the
      // loop condition keeps a value that is not a list from being indexed.
      bool ok = pt.is_array() && pt.size() >= 2;
      for (std::size_t c = 0; ok && c < pt.size(); ++c) ok = pt[c].is_number();
      if (!ok)
        throw ModelError(index(pp(), k), "expected a point [x, y, ...], got " + describe(pt));
    }
  }
}

SlabEntry readSlab(const json& j, const std::string& path) {
  object(j, path);
  allowKeys(j, path, {"record", "cords", "adjBeams", "props", "holes"});
  SlabEntry s;
  const auto rec = j.find("record");
  if (rec == j.end()) throw ModelError(member(path, "record"), "missing");
  s.record = toRecord(*rec, member(path, "record"), slabLayout());
  // A slab record needs only 7 fields, so field 7 cannot be a rule of slabLayout, which would
  // index past a shorter record. When the field is there, this one-rule layout checks it: text or
  // a list of texts passes, null does not.
  if (s.record.size() > 7) {
    if (const RecordFault f =
            checkRecord(s.record, RecordLayout{"slab", 8, {{7, FieldKind::GridIds}}}))
      throw ModelError(index(member(path, "record"), 7), f.message);
  }
  if (const auto c = j.find("cords"); c != j.end()) {
    const std::string cordsPath = member(path, "cords");
    checkCords(*c, cordsPath);
    s.cords = toValue(*c, cordsPath);
  }
  // Stays unset when the key is absent, which differs from an empty list; records alone would
  // return an empty vector for both.
  if (j.contains("adjBeams")) s.adjBeams = records(j, "adjBeams", path, adjBeamLayout());
  if (s.adjBeams) {
    for (std::size_t i = 0; i < s.adjBeams->size(); ++i) {
      // Field 3 exists because adjBeamLayout demands four fields. It is tested here since no
      // FieldKind stands for "number or null".
      const Value& off = (*s.adjBeams)[i][3];
      if (!off.is_none() && !off.is_number())
        throw ModelError(index(index(member(path, "adjBeams"), i), 3),
                         "expected the beam's vertical offset (a number or null), got " +
                             std::string(kindName(off.kind())) + " " + text(off));
    }
  }
  s.props = records(j, "props", path, slabPropLayout());
  s.holes = records(j, "holes", path, slabHoleLayout());
  return s;
}

// The order of reading matters twice: the wall holes are matched against f.walls, and whether
// slabThickness may be left out depends on both slab lists.
StandardFloor readFloor(const json& j, const std::string& path) {
  object(j, path);
  allowKeys(j, path,
            {"id", "record", "slabThickness", "beams", "subBeams", "columns", "braces", "walls",
             "wallHoles", "slabs", "cantiSlabs"});
  StandardFloor f;
  const auto id = j.find("id");
  if (id == j.end()) throw ModelError(member(path, "id"), "missing");
  f.id = toValue(*id, member(path, "id"));
  if (!f.id.is_number() && !f.id.is_text())
    throw ModelError(member(path, "id"),
                     "expected an identifier (a number or text), got " + describe(*id));
  const auto rec = j.find("record");
  if (rec == j.end()) throw ModelError(member(path, "record"), "missing");
  f.record = toRecord(*rec, member(path, "record"), floorLayout());

  f.beams = records(j, "beams", path, beamLayout());
  f.subBeams = records(j, "subBeams", path, subBeamLayout());
  f.columns = records(j, "columns", path, columnLayout());
  f.braces = records(j, "braces", path, braceLayout());
  f.walls = records(j, "walls", path, wallLayout());

  // JSON keys are text, so each wall's identifier (field 1, which wallLayout guarantees) is
  // compared in its text form.
  if (const auto holes = j.find("wallHoles"); holes != j.end()) {
    const std::string hp = member(path, "wallHoles");
    object(*holes, hp);
    for (auto it = holes->begin(); it != holes->end(); ++it) {
      const std::string kp = hp + "[\"" + it.key() + "\"]";
      std::size_t walls = 0;
      for (const Record& w : f.walls) walls += text(w[1]) == it.key() ? 1 : 0;
      if (walls == 0) throw ModelError(kp, "no wall with this identifier");
      // The holes would be cut into every wall of that identifier.
      if (walls > 1) throw ModelError(kp, std::to_string(walls) + " walls have this identifier");
      const json& list = array(it.value(), kp);
      // Creates the entry even when the list is empty, so a wall can have an entry without holes;
      // memberCount allows for that.
      std::vector<Record>& dest = f.wallHoles[it.key()];
      for (std::size_t i = 0; i < list.size(); ++i)
        dest.push_back(toRecord(list[i], index(kp, i), wallHoleLayout()));
    }
  }

  if (const auto slabs = j.find("slabs"); slabs != j.end()) {
    const std::string sp = member(path, "slabs");
    array(*slabs, sp);
    for (std::size_t i = 0; i < slabs->size(); ++i)
      f.slabs.push_back(readSlab((*slabs)[i], index(sp, i)));
  }
  f.cantiSlabs = records(j, "cantiSlabs", path, cantiSlabLayout());

  // Required only when the floor has slabs of either kind. The call of number serves as a check
  // alone; toValue then keeps the integer or real kind.
  if (const auto tk = j.find("slabThickness"); tk != j.end()) {
    number(*tk, member(path, "slabThickness"));
    f.slabThickness = toValue(*tk, member(path, "slabThickness"));
  } else if (!f.slabs.empty() || !f.cantiSlabs.empty()) {
    throw ModelError(member(path, "slabThickness"), "missing (the floor has slabs)");
  }
  return f;
}

// The site and project are optional, the two lists are not. An empty floor list passes by itself
// but fails at the first storey, which has to name a floor.
Model readRoot(const json& root) {
  object(root, "");
  allowKeys(root, "", {"project", "site", "standardFloors", "storeys"});
  Model m;
  if (const auto s = root.find("site"); s != root.end()) m.site = readGeoreference(*s, "site");
  if (const auto p = root.find("project"); p != root.end()) {
    object(*p, "project");
    allowKeys(*p, "project", {"name", "lengthUnit"});
    if (const auto n = p->find("name"); n != p->end()) m.name = string(*n, "project.name");
    if (const auto u = p->find("lengthUnit"); u != p->end()) {
      m.lengthUnit = string(*u, "project.lengthUnit");
      if (m.lengthUnit != "mm" && m.lengthUnit != "m")
        throw ModelError("project.lengthUnit",
                         "expected \"mm\" or \"m\", got \"" + m.lengthUnit + "\"");
    }
  }

  const auto floors = root.find("standardFloors");
  if (floors == root.end()) throw ModelError("standardFloors", "missing");
  array(*floors, "standardFloors");
  for (std::size_t i = 0; i < floors->size(); ++i) {
    const std::string fp = index("standardFloors", i);
    m.standardFloors.push_back(readFloor((*floors)[i], fp));
    // Compares the new floor with those before it; k + 1 < size leaves out the floor itself. Ids
    // must be unique because a storey takes the first match.
    for (std::size_t k = 0; k + 1 < m.standardFloors.size(); ++k)
      if (m.standardFloors[k].id == m.standardFloors.back().id)
        throw ModelError(member(fp, "id"),
                         "duplicate standard floor id " + text(m.standardFloors.back().id));
  }

  const auto storeys = root.find("storeys");
  if (storeys == root.end()) throw ModelError("storeys", "missing");
  array(*storeys, "storeys");
  if (storeys->empty()) throw ModelError("storeys", "expected at least one storey");
  for (std::size_t i = 0; i < storeys->size(); ++i) {
    const std::string sp = index("storeys", i);
    const json& s = object((*storeys)[i], sp);
    allowKeys(s, sp, {"name", "standardFloor", "elevation"});
    Storey st;
    // Unnamed storeys are numbered by position from 1: the third is "F3" whatever the first two
    // are called.
    st.name =
        s.contains("name") ? string(s["name"], member(sp, "name")) : "F" + std::to_string(i + 1);
    const auto ref = s.find("standardFloor");
    if (ref == s.end()) throw ModelError(member(sp, "standardFloor"), "missing");
    const Value id = toValue(*ref, member(sp, "standardFloor"));
    bool found = false;
    for (std::size_t k = 0; k < m.standardFloors.size() && !found; ++k)
      if (m.standardFloors[k].id == id) {
        st.floor = k;
        found = true;
      }
    if (!found)
      throw ModelError(member(sp, "standardFloor"), "no standard floor with id " + text(id));
    // A given elevation wins. Otherwise the storey sits on the one before it in the list: with
    // that one at 3000 and its floor 3300 high, this one gets 6300. A first storey without an
    // elevation keeps the default of Storey.
    if (const auto e = s.find("elevation"); e != s.end()) {
      st.elevation = number(*e, member(sp, "elevation"));
    } else if (!m.storeys.empty()) {
      const Storey& below = m.storeys.back();
      st.elevation = below.elevation + m.standardFloors[below.floor].height();
      // Two finite numbers can still add up to infinity.
      if (!std::isfinite(st.elevation))
        throw ModelError(member(sp, "elevation"), "stacked on the storey below, out of range");
    }
    m.storeys.push_back(std::move(st));
  }
  return m;
}

}  // namespace

// Adds one for each wall and each slab that has holes, however many it has: two walls, one of them
// with three holes, count 3.
std::size_t StandardFloor::memberCount() const {
  std::size_t n = beams.size() + subBeams.size() + columns.size() + braces.size() + walls.size() +
                  slabs.size() + cantiSlabs.size();
  for (const Record& w : walls) {
    const auto it = wallHoles.find(text(w[1]));
    n += it != wallHoles.end() && !it->second.empty() ? 1 : 0;
  }
  for (const SlabEntry& s : slabs) n += s.holes.empty() ? 0 : 1;
  return n;
}

// The most lists and objects open at once anywhere in the text, strings skipped: the parser
// never goes deeper than this, however the text breaks off.
std::size_t deepestNesting(std::string_view text) {
  // The depth is unsigned, so a stray closing bracket at 0 is ignored below rather than wrapping
  // it round. "[[1],[2]]" gives 2, since the inner lists are not open at the same time.
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skipping the character after a backslash keeps an escaped quote from ending the string,
      // and an escaped backslash from hiding the quote after it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

Model readModel(std::string_view text) {
  // The reader and the messages walk values recursively: deeper nesting than any model has
  // would overflow the stack.
  constexpr int kMaxDepth = 64;
  // The parser calls this while it builds the tree, so throwing stops it before it goes deeper.
  // ModelError is not a json::exception and passes the catch below with its own message.
  const auto depthLimit = [](int depth, json::parse_event_t, json&) {
    if (depth > kMaxDepth)
      throw ModelError("", "not JSON of a model: nested deeper than " + std::to_string(kMaxDepth));
    return true;
  };
  json root;
  try {
    // Checking the depth on every value slows the parser down; only text that may go too
    // deep needs it.
    if (deepestNesting(text) <= kMaxDepth)
      root = json::parse(text.begin(), text.end());
    else
      root = json::parse(text.begin(), text.end(), depthLimit);
  } catch (const json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    std::string what = e.what();
    if (const auto p = what.find("] ");
        what.starts_with("[json.exception") && p != std::string::npos)
      what = what.substr(p + 2);
    throw ModelError("", "not JSON: " + what);
  }
  return readRoot(root);
}

Model readModelFile(const std::string& path) {
  // A folder opens as an empty stream, which would read as a JSON syntax error.
  std::error_code ec;
  // The error_code form does not throw: a missing file gives false here and is reported by the
  // failed open below.
  if (std::filesystem::is_directory(path, ec))
    throw ModelError("", path + ": is a folder, not a model");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelError("", path + ": cannot open the model");
  std::ostringstream buf;
  // An empty file ends up as empty text, which the parser refuses as not JSON.
  buf << in.rdbuf();
  if (in.bad()) throw ModelError("", path + ": cannot read the model");
  return readModel(buf.str());
}

}  // namespace structifc
