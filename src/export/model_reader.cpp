#include "export/model_reader.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "core/record_tables.hpp"
#include "export/georeference.hpp"
#include "export/json_node.hpp"
#include "export/label_fit.hpp"
#include "export/model_read_ahead.hpp"
#include "export/model_text.hpp"
#include "export/number_list.hpp"
#include "export/text_pool.hpp"
#include "ifc/guid.hpp"
#include "ifc/validate.hpp"

namespace structifc {

namespace {

std::string joinProblems(const std::vector<ModelProblem>& problems, std::size_t more) {
  std::string out;
  for (const ModelProblem& p : problems) {
    if (!out.empty()) out += "\n";
    out += p.path.empty() ? p.what : p.path + ": " + p.what;
  }
  if (more) out += "\nand " + std::to_string(more) + " more";
  return out;
}

}  // namespace

ModelError::ModelError(std::string path, const std::string& what)
    : ModelError(std::vector<ModelProblem>{{std::move(path), what}}, 0) {}

ModelError::ModelError(std::vector<ModelProblem> problems, std::size_t more)
    : Error(joinProblems(problems, more)), problems_(std::move(problems)), more_(more) {}

namespace {

using json = JsonNode;

// The reader and the messages walk values recursively: deeper nesting than any model has
// would overflow the stack.
constexpr int kMaxDepth = 64;

/// Storey elevations: within the building's extent.
constexpr FieldRange kElevation{-kModelExtent, kModelExtent};
/// Outline points of slab panels.
constexpr FieldRange kPlace{-kModelExtent, kModelExtent};
constexpr double kMaxDensity = 1e5;

std::string index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

std::string member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// null, true and false say what they are by themselves.
std::string describe(const json& j) {
  if (j.is_null()) return "null";
  if (j.type() == json::Type::BOOL) return j.get_bool() ? "true" : "false";
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return std::string(j.type_name()) + " " + s;
}

std::string describe(const Value& v) {
  if (v.is_none()) return "null";
  if (v.is_bool()) return v.as_bool() ? "true" : "false";
  std::string s = v.is_text() ? "\"" + v.as_text() + "\"" : text(v);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return std::string(kindName(v.kind())) + " " + s;
}

// Faults found so far; the reader goes on past each, so that one run lists them all.
class Problems {
 public:
  void add(std::string path, std::string what) {
    if (list_.size() < kMaxModelProblems)
      list_.push_back({std::move(path), std::move(what)});
    else
      ++more_;
  }
  void add(const ModelError& e) {
    for (const ModelProblem& p : e.problems()) add(p.path, p.what);
    more_ += e.more();
  }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size() + more_; }
  void raise() {
    if (!list_.empty()) throw ModelError(std::move(list_), more_);
  }

 private:
  std::vector<ModelProblem> list_;
  std::size_t more_ = 0;
};

// A key given twice in one object: readers of JSON disagree on which of the two counts, so
// the model does not say what it means. False when there was one.
bool noDuplicateKeys(const json& obj, const std::string& path, Problems& problems,
                     bool quotedKeys = false) {
  const std::size_t n = obj.size();
  if (n < 2) return true;
  bool ok = true;
  const auto report = [&](std::string_view key) {
    const std::string k(key);
    problems.add(quotedKeys ? path + "[\"" + k + "\"]" : member(path, k),
                 "duplicate key \"" + k + "\" (the object gives it more than once)");
    ok = false;
  };
  if (n <= 16) {
    std::string_view seen[16];
    std::size_t count = 0;
    for (const simdjson::dom::key_value_pair kv : obj.members()) {
      bool dup = false;
      for (std::size_t i = 0; i < count && !dup; ++i) dup = seen[i] == kv.key;
      if (dup)
        report(kv.key);
      else
        seen[count++] = kv.key;
    }
    return ok;
  }
  std::unordered_set<std::string_view> seen;
  seen.reserve(n);
  for (const simdjson::dom::key_value_pair kv : obj.members())
    if (!seen.insert(kv.key).second) report(kv.key);
  return ok;
}

// The same for every object inside a value, for parts read by other code.
void noDuplicateKeysWithin(const json& j, const std::string& path, Problems& problems) {
  if (j.is_object()) {
    noDuplicateKeys(j, path, problems);
    for (const simdjson::dom::key_value_pair kv : j.members())
      noDuplicateKeysWithin(json(kv.value), member(path, kv.key), problems);
  } else if (j.is_array()) {
    std::size_t i = 0;
    for (const simdjson::dom::element item : j.elements())
      noDuplicateKeysWithin(json(item), index(path, i++), problems);
  }
}

// Where a value sits, made into text only when a message needs it: building the path of
// every field of every record costs more than reading the fields.
struct Path {
  const Path* parent = nullptr;
  const std::string* base = nullptr;  // the whole path when there is no parent
  std::size_t at = static_cast<std::size_t>(-1);

  std::string str() const {
    const std::string head = parent ? parent->str() : *base;
    return at == static_cast<std::size_t>(-1) ? head : index(head, at);
  }
};

// The pool of the floor being read on this thread; none outside a floor.
thread_local TextPool* currentPool = nullptr;

class PoolScope {
 public:
  explicit PoolScope(TextPool& pool) : before_(currentPool) { currentPool = &pool; }
  PoolScope(const PoolScope&) = delete;
  PoolScope& operator=(const PoolScope&) = delete;
  ~PoolScope() { currentPool = before_; }

 private:
  TextPool* before_;
};

Value textValue(std::string_view s) {
  return currentPool ? currentPool->get(s) : Value(s);
}

Value toValue(const json& j, const Path& where) {
  switch (j.type()) {
    case json::Type::NULL_VALUE: return {};
    case json::Type::BOOL: return j.get_bool();
    case json::Type::INT64: return j.get_int64();
    case json::Type::UINT64: {
      const auto u = j.get_uint64();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw ModelError(where.str(), "integer out of range: " + j.dump());
      return static_cast<std::int64_t>(u);
    }
    case json::Type::DOUBLE: return j.get_double();
    case json::Type::STRING: return textValue(j.get_string());
    case json::Type::ARRAY: {
      Value::List list;
      list.reserve(j.size());
      std::size_t i = 0;
      for (const simdjson::dom::element item : j.elements())
        list.push_back(toValue(json(item), Path{&where, nullptr, i++}));
      return list;
    }
    default: throw ModelError(where.str(), "expected a field value, got " + describe(j));
  }
}

Value toValue(const json& j, const std::string& path) {
  return toValue(j, Path{nullptr, &path});
}

// The list's last character closes it and is dropped unread: a list ending in a digit or a
// point would lose part of its last number.
bool isNumberList(const std::string& s) {
  if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.'))
    return false;
  if (s.empty()) return true;
  // The pieces parseNumberList reads, checked without keeping them, in one pass to each
  // comma: a piece of digits with an optional minus, as most coordinates are, is a number
  // whatever its value, so there is nothing to parse to know it.
  const std::string_view body = std::string_view(s).substr(0, s.size() - 1);
  if (plainDigitPieces(body)) return true;
  try {
    for (std::size_t start = 0;;) {
      std::size_t end = start;
      if (end < body.size() && body[end] == '-') ++end;
      const std::size_t firstDigit = end;
      bool digits = true;
      for (; end < body.size() && body[end] != ','; ++end)
        digits = digits && body[end] >= '0' && body[end] <= '9';
      const std::size_t count = end - firstDigit;
      if (!digits || count == 0 || count > 300) parseNumber(body.substr(start, end - start));
      if (end == body.size()) return true;
      start = end + 1;
    }
  } catch (const Error&) {
    return false;
  }
}

bool fits(const Value& v, FieldKind k) {
  switch (k) {
    case FieldKind::Number: return v.is_number() && std::isfinite(v.as_real());
    case FieldKind::Identifier: return v.is_number() || v.is_text();
    case FieldKind::Text:
    case FieldKind::SectionString: return v.is_text();
    case FieldKind::NumberList: return v.is_text() && isNumberList(v.as_text());
    case FieldKind::GridIds:
      if (v.is_text()) return true;
      if (!v.is_list()) return false;
      for (const Value& e : v.as_list())
        if (!e.is_text()) return false;
      return true;
    case FieldKind::Any: return true;
  }
  return false;
}

double number(const json& j, const std::string& path);

std::string outOfRange(const Value& v, const FieldRange& range) {
  return text(v) + " is out of range: expected " + rangeText(range);
}

// A model-level number (a storey's elevation, a floor's slab thickness) within `range`.
double numberIn(const json& j, const std::string& path, const FieldRange& range) {
  const double d = number(j, path);
  if (!range.holds(d)) throw ModelError(path, outOfRange(toValue(j, path), range));
  return d;
}

std::string withArticle(std::string_view noun) {
  const bool vowel = std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(noun);
}

bool isArc(const Record& r, const RecordTable& t) {
  return t.arcFlag && t.arcFlag->index < r.size() && r[t.arcFlag->index].is_number() &&
         r[t.arcFlag->index].as_real() < 0;
}

// Positional: "beams[0][5] (x1)"; named: "beams[0].x1".
std::string fieldPath(const Path& where, const FieldSpec& f, bool named) {
  return named ? member(where.str(), f.name)
               : index(where.str(), f.index) + " (" + std::string(f.name) + ")";
}

// Every field of `r` against its table; a field after the table's minimum is checked only
// where it is given, or where an arc needs it.
void checkFields(const Record& r, const RecordTable& t, const Path& where, bool named,
                 Problems& problems) {
  const std::size_t need = isArc(r, t) ? t.arcSize : t.minSize;
  if (r.size() < need) {
    problems.add(where.str(), "expected at least " + std::to_string(need) + " fields for " +
                                  (need == t.arcSize && t.arcSize ? "an arc " + std::string(t.word)
                                                                  : withArticle(t.word)) +
                                  ", got " + std::to_string(r.size()));
    return;
  }
  for (const FieldSpec& f : t.fields) {
    if (f.index >= r.size()) break;
    const Value& v = r[f.index];
    // The standard floor's own numbers are the model's, not a member's: refused here.
    if (&t == &tables::floor && f.kind == FieldKind::Number && fits(v, f.kind) &&
        !f.range.holds(v.as_real())) {
      problems.add(fieldPath(where, f, named), outOfRange(v, f.range));
      continue;
    }
    if (f.kind == FieldKind::Any || fits(v, f.kind)) continue;
    if (v.is_none() && f.fallback == FieldDefault::Null && f.index >= need) continue;
    if (v.is_none() && f.fallback == FieldDefault::Null && f.index < t.minSize) continue;
    problems.add(fieldPath(where, f, named),
                 std::string(expectedText(f.kind)) + ", got " + describe(v));
  }
}

Value fallbackValue(FieldDefault d) {
  switch (d) {
    case FieldDefault::Zero: return std::int64_t{0};
    case FieldDefault::One: return std::int64_t{1};
    case FieldDefault::EmptyText: return std::string();
    case FieldDefault::Required:
    case FieldDefault::Null: return {};
  }
  return {};
}

std::string readGuid(const json& j, const std::string& path);

// A record written with the field names of its table, made positional: every field up to
// the table's minimum (an arc's, for an arc), and any later field given.
std::optional<Record> namedRecord(const json& j, const Path& where, const RecordTable& t,
                                  Problems& problems, std::string* guid) {
  std::vector<std::pair<const FieldSpec*, json>> given;
  std::size_t size = 0;
  bool ok = true;
  if (!noDuplicateKeys(j, where.str(), problems)) ok = false;
  for (const simdjson::dom::key_value_pair kv : j.members()) {
    const json value(kv.value);
    if (kv.key == "guid" && t.idField && guid) {
      try {
        *guid = readGuid(value, member(where.str(), "guid"));
      } catch (const ModelError& e) {
        problems.add(e);
        ok = false;
      }
      continue;
    }
    const FieldSpec* f = t.find(kv.key);
    if (!f) {
      std::string names;
      for (const FieldSpec& g : t.fields)
        names += (names.empty() ? "" : ", ") + std::string(g.name);
      problems.add(member(where.str(), kv.key),
                   "unknown field of " + withArticle(t.word) + " (its fields: " + names + ")");
      ok = false;
      continue;
    }
    given.emplace_back(f, value);
    size = std::max(size, f->index + 1);
  }
  Record r(std::max(size, t.minSize));
  std::vector<bool> set(r.size(), false);
  for (const auto& [f, v] : given) {
    try {
      r[f->index] = toValue(v, member(where.str(), f->name));
      set[f->index] = true;
    } catch (const ModelError& e) {
      problems.add(e);
      ok = false;
    }
  }
  if (isArc(r, t) && r.size() < t.arcSize) {
    r.resize(t.arcSize);
    set.resize(t.arcSize, false);
  }
  for (const FieldSpec& f : t.fields) {
    if (f.index >= r.size() || set[f.index]) continue;
    const bool arcField = f.index >= t.minSize;  // needed only because the record is an arc
    if (f.fallback == FieldDefault::Required ||
        (arcField && f.fallback == FieldDefault::Null && f.read)) {
      problems.add(member(where.str(), f.name),
                   std::string("missing") +
                       (arcField ? " (an arc " + std::string(t.word) + " needs it)" : ""));
      ok = false;
      continue;
    }
    r[f.index] = fallbackValue(f.fallback);
  }
  if (!ok) return std::nullopt;
  return r;
}

// A record at `where`, positional or named; empty after a fault, which is added.
std::optional<Record> readRecord(const json& j, const Path& where, const RecordTable& t,
                                 Problems& problems, std::string* guid = nullptr) {
  const std::size_t before = problems.size();
  std::optional<Record> r;
  if (j.is_array()) {
    Record values;
    values.reserve(j.size());
    try {
      std::size_t i = 0;
      for (const simdjson::dom::element item : j.elements())
        values.push_back(toValue(json(item), Path{&where, nullptr, i++}));
      r = std::move(values);
    } catch (const ModelError& e) {
      problems.add(e);
    }
  } else if (j.is_object()) {
    r = namedRecord(j, where, t, problems, guid);
  } else {
    problems.add(where.str(), "expected " + withArticle(t.word) +
                                  " record (a list of fields, or an object of named fields), "
                                  "got " +
                                  describe(j));
  }
  if (!r) return std::nullopt;
  checkFields(*r, t, where, j.is_object(), problems);
  if (problems.size() != before) return std::nullopt;
  return r;
}

std::optional<Record> readRecord(const json& j, const std::string& path, const RecordTable& t,
                                 Problems& problems, std::string* guid = nullptr) {
  return readRecord(j, Path{nullptr, &path}, t, problems, guid);
}

void allowKeys(const json& obj, const std::string& path,
               std::initializer_list<std::string_view> keys, Problems& problems) {
  noDuplicateKeys(obj, path, problems);
  for (const simdjson::dom::key_value_pair kv : obj.members()) {
    bool known = false;
    for (std::string_view k : keys) known = known || kv.key == k;
    if (!known) problems.add(member(path, kv.key), "unknown key");
  }
}

json object(const json& j, const std::string& path) {
  if (!j.is_object()) throw ModelError(path, "expected an object, got " + describe(j));
  return j;
}

json array(const json& j, const std::string& path) {
  if (!j.is_array()) throw ModelError(path, "expected a list, got " + describe(j));
  return j;
}

std::vector<Record> records(
    const json& obj, std::string_view key, const std::string& path, const RecordTable& table,
    Problems& problems,
    std::map<std::pair<const RecordTable*, std::size_t>, std::string>* guids = nullptr) {
  std::vector<Record> out;
  const auto it = obj.find(key);
  if (!it) return out;
  const std::string p = member(path, key);
  if (!it->is_array()) {
    problems.add(p, "expected a list, got " + describe(*it));
    return out;
  }
  out.reserve(it->size());
  std::size_t i = 0;
  for (const simdjson::dom::element item : it->elements()) {
    std::string guid;
    if (std::optional<Record> r = readRecord(json(item), Path{nullptr, &p, i++}, table, problems,
                                             guids ? &guid : nullptr)) {
      if (!guid.empty()) guids->emplace(std::pair{&table, out.size()}, guid);
      out.push_back(std::move(*r));
    }
  }
  return out;
}

double number(const json& j, const std::string& path) {
  if (!j.is_number()) throw ModelError(path, "expected a number, got " + describe(j));
  return j.get_double();
}

std::string string(const json& j, const std::string& path) {
  if (!j.is_string()) throw ModelError(path, "expected text, got " + describe(j));
  return std::string(j.get_string());
}

// A name the file writes as a label: shortened to fit when it is longer, its whole text kept
// in `full` (for a property beside the label), which one string of the file must hold.
void labelName(const json& j, const std::string& path, std::string& name,
               std::optional<std::string>& full) {
  std::string text = string(j, path);
  if (text.size() > ifc::kMostTextBytes)
    throw ModelError(path, std::to_string(text.size()) + " bytes, more than the " +
                               std::to_string(ifc::kMostTextBytes) + " a name may have");
  if (std::optional<std::string> shortened = shortenedLabel(text)) {
    full = std::move(text);
    name = std::move(*shortened);
  } else {
    name = std::move(text);
  }
}

// An outline piece: two grid nodes [x, y, dz] or an arc [centre, start, end] of [x, y].
void checkCords(const json& cords, const std::string& path) {
  array(cords, path);
  std::size_t i = 0;
  for (const simdjson::dom::element pe : cords.elements()) {
    const auto pp = [&] { return index(path, i); };  // only for a message
    const json piece(pe);
    if (!piece.is_array() || (piece.size() != 2 && piece.size() != 3))
      throw ModelError(pp(), "expected an outline piece (two points, or an arc of three), got " +
                                 describe(piece));
    std::size_t k = 0;
    for (const simdjson::dom::element pte : piece.elements()) {
      const json pt(pte);
      bool ok = pt.is_array() && pt.size() >= 2;
      if (ok)
        for (const simdjson::dom::element c : pt.elements()) ok = ok && json(c).is_number();
      if (!ok)
        throw ModelError(index(pp(), k), "expected a point [x, y, ...], got " + describe(pt));
      std::size_t ci = 0;
      for (const simdjson::dom::element c : pt.elements()) {
        if (!kPlace.holds(json(c).get_double()))
          throw ModelError(index(index(pp(), k), ci), outOfRange(toValue(json(c), ""), kPlace));
        ++ci;
      }
      ++k;
    }
    ++i;
  }
}

std::optional<SlabEntry> readSlab(const json& j, const std::string& path, Problems& problems,
                                  std::string& guid) {
  object(j, path);
  allowKeys(j, path, {"record", "cords", "adjBeams", "props", "holes"}, problems);
  SlabEntry s;
  const auto rec = j.find("record");
  bool ok = true;
  if (!rec) {
    problems.add(member(path, "record"), "missing");
    ok = false;
  } else if (std::optional<Record> r =
                 readRecord(*rec, member(path, "record"), tables::slab, problems, &guid)) {
    s.record = std::move(*r);
  } else {
    ok = false;
  }
  if (const auto c = j.find("cords")) {
    const std::string cordsPath = member(path, "cords");
    try {
      checkCords(*c, cordsPath);
      s.cords = toValue(*c, cordsPath);
    } catch (const ModelError& e) {
      problems.add(e);
    }
  }
  if (j.contains("adjBeams")) s.adjBeams = records(j, "adjBeams", path, tables::adjBeam, problems);
  s.props = records(j, "props", path, tables::slabProp, problems);
  s.holes = records(j, "holes", path, tables::slabHole, problems);
  if (!ok) return std::nullopt;
  return s;
}

// Number lists found sound on this thread, by the identity of their shared text: the text
// pool hands one text to every slab that repeats a list, which is then checked once. Each
// entry holds its text, so that no other text can take its address while it is here.
bool soundNumberList(const Value& v) {
  thread_local std::array<Value, 64> sound;
  const std::string& s = v.as_text();
  Value& entry = sound[(reinterpret_cast<std::uintptr_t>(&s) >> 4) % sound.size()];
  if (entry.is_text() && &entry.as_text() == &s) return true;
  if (!isNumberList(s)) return false;
  entry = v;
  return true;
}

// What readRecord() takes of a positional record, asked of one read ahead: a fault is left
// to readRecord() to describe when the whole text is read again. checkFields() without the
// messages, for the tables read ahead, the commonest kinds answered in place; the floor's
// own table, whose numbers have ranges, by checkFields().
bool recordFits(const Record& r, const RecordTable& t) {
  if (&t == &tables::floor) {
    static const std::string none;
    Problems problems;
    checkFields(r, t, Path{nullptr, &none}, false, problems);
    return problems.empty();
  }
  const std::size_t need = isArc(r, t) ? t.arcSize : t.minSize;
  if (r.size() < need) return false;
  for (const FieldSpec& f : t.fields) {
    if (f.index >= r.size()) break;
    const Value& v = r[f.index];
    bool fit = false;
    switch (f.kind) {
      case FieldKind::Number: fit = v.is_int() || fits(v, f.kind); break;
      case FieldKind::Text:
      case FieldKind::SectionString: fit = v.is_text(); break;
      case FieldKind::NumberList: fit = v.is_text() && soundNumberList(v); break;
      case FieldKind::Any: fit = true; break;
      default: fit = fits(v, f.kind);
    }
    if (fit) continue;
    if (v.is_none() && f.fallback == FieldDefault::Null && (f.index >= need || f.index < t.minSize))
      continue;
    return false;
  }
  return true;
}

// What checkCords() takes, asked of an outline read ahead: a fault is left to checkCords()
// to describe when the whole text is read again.
bool cordsFit(const Value& cords) {
  if (!cords.is_list()) return false;
  for (const Value& piece : cords.as_list()) {
    if (!piece.is_list() || (piece.as_list().size() != 2 && piece.as_list().size() != 3))
      return false;
    for (const Value& pt : piece.as_list()) {
      if (!pt.is_list() || pt.as_list().size() < 2) return false;
      for (const Value& c : pt.as_list())
        if (!c.is_number() || !kPlace.holds(c.as_real())) return false;
    }
  }
  return true;
}

// The text's floors are not those the lists were read ahead from, or a record left to the
// walk is not JSON of its own: the text is read again.
struct NotAsReadAhead {};

// A list read ahead with the records of another form read as records() reads them.
std::vector<Record> withOthers(
    AheadList&& list, const std::string& path, const RecordTable& table, Problems& problems,
    std::map<std::pair<const RecordTable*, std::size_t>, std::string>& guids) {
  std::vector<Record> out;
  out.reserve(list.records.size() + list.others.size());
  // One parser for all, sized to the longest, within the whole text's nesting bound below
  // the lists' own depth.
  std::size_t longest = 64;
  for (const auto& other : list.others) longest = std::max(longest, other.second.size());
  simdjson::dom::parser parser;
  if (parser.allocate(longest, kMaxDepth - 6) != simdjson::SUCCESS) throw NotAsReadAhead{};
  std::size_t next = 0, at = 0;  // of list.records; in the list
  for (const auto& [place, text] : list.others) {
    for (; at < place; ++at) out.push_back(std::move(list.records.at(next++)));
    simdjson::dom::element e;
    if (parser.parse(text.data(), text.size(), true).get(e) != simdjson::SUCCESS)
      throw NotAsReadAhead{};
    std::string guid;
    if (std::optional<Record> r =
            readRecord(json(e), Path{nullptr, &path, place}, table, problems, &guid)) {
      if (!guid.empty()) guids.emplace(std::pair{&table, out.size()}, guid);
      out.push_back(std::move(*r));
    }
    at = place + 1;
  }
  for (; next < list.records.size(); ++next) out.push_back(std::move(list.records[next]));
  return out;
}

Value identifier(const json& j, const std::string& path) {
  const Value id = toValue(j, path);
  if (!id.is_number() && !id.is_text())
    throw ModelError(path, "expected an identifier (a number or text), got " + describe(j));
  return id;
}

// `ahead` holds the floor's lists read ahead and checked, which the text gives as empty lists.
StandardFloor readFloor(const json& j, const std::string& path, Problems& problems,
                        AheadFloor* ahead) {
  object(j, path);
  allowKeys(j, path,
            {"id", "record", "slabThickness", "beams", "subBeams", "columns", "braces", "walls",
             "wallHoles", "slabs", "cantiSlabs"},
            problems);
  TextPool texts;
  const PoolScope scope(texts);
  StandardFloor f;
  const auto id = j.find("id");
  if (!id) throw ModelError(member(path, "id"), "missing");
  f.id = identifier(*id, member(path, "id"));
  const auto rec = j.find("record");
  if (!rec) throw ModelError(member(path, "record"), "missing");
  std::optional<Record> floorRecord =
      readRecord(*rec, member(path, "record"), tables::floor, problems);
  // Without its height nothing of the floor can be placed; the members are still checked.
  f.record = floorRecord ? std::move(*floorRecord) : Record{Value(), std::int64_t{0}};

  const auto list = [&](std::size_t k) {
    std::optional<AheadList>* given = ahead ? &ahead->lists[k] : nullptr;
    if (!given || !*given)
      return records(j, kAheadLists[k], path, *kAheadTables[k], problems, &f.guids);
    if ((*given)->others.empty()) return std::move((*given)->records);
    return withOthers(std::move(**given), member(path, kAheadLists[k]), *kAheadTables[k], problems,
                      f.guids);
  };
  f.beams = list(0);
  f.subBeams = list(1);
  f.columns = list(2);
  f.braces = list(3);
  f.walls = list(4);

  if (const auto holes = j.find("wallHoles")) {
    const std::string hp = member(path, "wallHoles");
    object(*holes, hp);
    noDuplicateKeys(*holes, hp, problems, true);
    constexpr std::size_t wallId = tables::wall["id"].index;
    std::unordered_map<std::string, std::size_t> wallsById;
    for (const Record& w : f.walls) ++wallsById[text(w[wallId])];
    for (const simdjson::dom::key_value_pair kv : holes->members()) {
      const std::string key(kv.key);
      const json value(kv.value);
      const std::string kp = hp + "[\"" + key + "\"]";
      const auto found = wallsById.find(key);
      const std::size_t walls = found == wallsById.end() ? 0 : found->second;
      if (walls == 0) {
        problems.add(kp, "no wall with this identifier");
        continue;
      }
      // The holes would be cut into every wall of that identifier.
      if (walls > 1) {
        problems.add(kp, std::to_string(walls) + " walls have this identifier");
        continue;
      }
      if (!value.is_array()) {
        problems.add(kp, "expected a list, got " + describe(value));
        continue;
      }
      std::vector<Record>& dest = f.wallHoles[key];
      std::size_t i = 0;
      for (const simdjson::dom::element item : value.elements())
        if (std::optional<Record> r =
                readRecord(json(item), index(kp, i++), tables::wallHole, problems))
          dest.push_back(std::move(*r));
    }
  }

  if (ahead && ahead->slabs) {
    f.slabs = std::move(*ahead->slabs);
  } else if (const auto slabs = j.find("slabs")) {
    const std::string sp = member(path, "slabs");
    array(*slabs, sp);
    std::size_t i = 0;
    for (const simdjson::dom::element item : slabs->elements()) {
      try {
        std::string guid;
        if (std::optional<SlabEntry> s = readSlab(json(item), index(sp, i++), problems, guid)) {
          if (!guid.empty()) f.guids.emplace(std::pair{&tables::slab, f.slabs.size()}, guid);
          f.slabs.push_back(std::move(*s));
        }
      } catch (const ModelError& e) {
        problems.add(e);
      }
    }
  }
  f.cantiSlabs = list(5);

  if (const auto tk = j.find("slabThickness")) {
    constexpr FieldRange kSlabThickness{kMinSize, kMaxThickness};
    numberIn(*tk, member(path, "slabThickness"), kSlabThickness);
    f.slabThickness = toValue(*tk, member(path, "slabThickness"));
  } else if (!f.slabs.empty() || !f.cantiSlabs.empty()) {
    problems.add(member(path, "slabThickness"), "missing (the floor has slabs)");
  }
  return f;
}

// A GlobalId in its 22-character IFC form or a UUID (32 hexadecimal digits, dashes
// allowed), as 32 lowercase hexadecimal digits.
std::string readGuid(const json& j, const std::string& path) {
  const std::string g = string(j, path);
  try {
    return g.size() == 22 ? ifc::guid::expand(g) : ifc::guid::expand(ifc::guid::compress(g));
  } catch (const Error&) {
    throw ModelError(path, "expected a GlobalId (22 characters) or a UUID, got \"" + g + "\"");
  }
}

MaterialTable readMaterials(const json& j, Problems& problems) {
  object(j, "materials");
  noDuplicateKeys(j, "materials", problems, true);
  std::map<std::string, Material> byCode;
  for (const simdjson::dom::key_value_pair kv : j.members()) {
    const std::string path = "materials[\"" + std::string(kv.key) + "\"]";
    try {
      const json m = object(json(kv.value), path);
      allowKeys(m, path, {"name", "category", "density"}, problems);
      Material mat;
      const auto name = m.find("name");
      if (!name) throw ModelError(member(path, "name"), "missing");
      mat.name = string(*name, member(path, "name"));
      if (mat.name.empty()) throw ModelError(member(path, "name"), "empty");
      // Elements and types refer to a material by its name: refused, not shortened.
      if (const std::size_t n = characterCount(mat.name); n > kLabelCharacters)
        throw ModelError(member(path, "name"), std::to_string(n) + " characters, more than the " +
                                                   std::to_string(kLabelCharacters) +
                                                   " an IfcLabel holds");
      const auto category = m.find("category");
      if (!category) throw ModelError(member(path, "category"), "missing");
      const std::string word = string(*category, member(path, "category"));
      const std::optional<MaterialCategory> c = categoryOf(word);
      if (!c)
        throw ModelError(member(path, "category"),
                         "expected one of concrete, steel, timber, masonry, aluminium, other, "
                         "got \"" +
                             word + "\"");
      mat.category = *c;
      if (const auto d = m.find("density")) {
        const double density = number(*d, member(path, "density"));
        // The densest metals are near 22,600 kg/m3; far beyond, the weights overflow.
        if (!(density > 0) || !(density <= kMaxDensity))
          throw ModelError(member(path, "density"),
                           "expected a density above 0 (kg/m3) up to 1e5, got " + d->dump());
        mat.density = density;
      }
      byCode.emplace(std::string(kv.key), std::move(mat));
    } catch (const ModelError& e) {
      problems.add(e);
    }
  }
  return MaterialTable(std::move(byCode));
}

// `ahead`: the floors' lists read ahead, one entry a standard floor.
Model readRoot(const json& root, std::vector<AheadFloor>* ahead = nullptr) {
  Problems problems;
  object(root, "");
  allowKeys(root, "", {"project", "site", "materials", "standardFloors", "storeys"}, problems);
  Model m;
  try {
    if (const auto s = root.find("site")) {
      // Read only without repeated keys, which the copy handed on would lose.
      const std::size_t before = problems.size();
      noDuplicateKeysWithin(*s, "site", problems);
      if (problems.size() == before) m.site = readGeoreference(s->toNlohmann(), "site");
    }
  } catch (const ModelError& e) {
    problems.add(e);
  }
  if (const auto mt = root.find("materials")) {
    try {
      m.materials = readMaterials(*mt, problems);
    } catch (const ModelError& e) {
      problems.add(e);
    }
  }
  if (const auto p = root.find("project")) {
    try {
      object(*p, "project");
      allowKeys(*p, "project", {"name", "lengthUnit", "guid"}, problems);
      if (const auto g = p->find("guid")) m.projectGuid = readGuid(*g, "project.guid");
      if (const auto n = p->find("name")) labelName(*n, "project.name", m.name, m.fullName);
      if (const auto u = p->find("lengthUnit")) {
        m.lengthUnit = string(*u, "project.lengthUnit");
        if (m.lengthUnit != "mm" && m.lengthUnit != "m")
          throw ModelError("project.lengthUnit",
                           "expected \"mm\" or \"m\", got \"" + m.lengthUnit + "\"");
      }
    } catch (const ModelError& e) {
      problems.add(e);
    }
  }

  const auto floors = root.find("standardFloors");
  if (!floors) throw ModelError("standardFloors", "missing");
  array(*floors, "standardFloors");
  if (ahead && ahead->size() != floors->size()) throw NotAsReadAhead{};
  std::size_t floorIndex = 0;
  for (const simdjson::dom::element item : floors->elements()) {
    const std::string fp = index("standardFloors", floorIndex++);
    try {
      m.standardFloors.push_back(
          readFloor(json(item), fp, problems, ahead ? &(*ahead)[floorIndex - 1] : nullptr));
    } catch (const ModelError& e) {
      problems.add(e);
      continue;
    }
    for (std::size_t k = 0; k + 1 < m.standardFloors.size(); ++k)
      if (m.standardFloors[k].id == m.standardFloors.back().id)
        problems.add(member(fp, "id"),
                     "duplicate standard floor id " + text(m.standardFloors.back().id));
  }

  const auto storeys = root.find("storeys");
  if (!storeys) {
    problems.add("storeys", "missing");
    problems.raise();
  }
  array(*storeys, "storeys");
  if (storeys->size() == 0) problems.add("storeys", "expected at least one storey");
  std::size_t i = 0;
  for (const simdjson::dom::element item : storeys->elements()) {
    const std::string sp = index("storeys", i++);
    try {
      const json s = object(json(item), sp);
      allowKeys(s, sp, {"name", "standardFloor", "elevation"}, problems);
      Storey st;
      const auto name = s.find("name");
      if (name)
        labelName(*name, member(sp, "name"), st.name, st.fullName);
      else
        st.name = "F" + std::to_string(i);
      const auto ref = s.find("standardFloor");
      if (!ref) throw ModelError(member(sp, "standardFloor"), "missing");
      const Value id = toValue(*ref, member(sp, "standardFloor"));
      bool found = false;
      for (std::size_t k = 0; k < m.standardFloors.size() && !found; ++k)
        if (m.standardFloors[k].id == id) {
          st.floor = k;
          found = true;
        }
      if (!found)
        throw ModelError(member(sp, "standardFloor"), "no standard floor with id " + text(id));
      if (const auto el = s.find("elevation")) {
        st.elevation = numberIn(*el, member(sp, "elevation"), kElevation);
      } else if (!m.storeys.empty()) {
        const Storey& below = m.storeys.back();
        st.elevation = below.elevation + m.standardFloors[below.floor].height();
        if (!kElevation.holds(st.elevation))
          throw ModelError(member(sp, "elevation"),
                           "stacked on the storey below, " + formatReal(st.elevation) +
                               " is out of range: expected " + rangeText(kElevation));
      }
      m.storeys.push_back(std::move(st));
    } catch (const ModelError& e) {
      problems.add(e);
    }
  }
  problems.raise();
  return m;
}

}  // namespace

double StandardFloor::height() const {
  return record[tables::floor["height"].index].as_real();
}

std::size_t StandardFloor::memberCount() const {
  std::size_t n = beams.size() + subBeams.size() + columns.size() + braces.size() + walls.size() +
                  slabs.size() + cantiSlabs.size();
  for (const Record& w : walls) {
    const auto it = wallHoles.find(text(w[tables::wall["id"].index]));
    n += it != wallHoles.end() && !it->second.empty() ? 1 : 0;
  }
  for (const SlabEntry& s : slabs) n += s.holes.empty() ? 0 : 1;
  return n;
}

namespace {

// The most lists and objects open at once anywhere in the text, strings skipped: the parser
// never goes deeper than this, however the text breaks off.
std::size_t deepestNesting(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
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

// Text the fast parser refused: the full parser says where and why, in the words the
// messages have always used. Slow, and only ever on the way to an error.
[[noreturn]] void refuseText(std::string_view text, simdjson::error_code fastError) {
  using full = nlohmann::json;
  const auto depthLimit = [](int depth, full::parse_event_t, full&) {
    if (depth > kMaxDepth)
      throw ModelError("", "not JSON of a model: nested deeper than " + std::to_string(kMaxDepth));
    return true;
  };
  try {
    if (deepestNesting(text) <= kMaxDepth)
      const full parsed = full::parse(text.begin(), text.end());
    else
      const full parsed = full::parse(text.begin(), text.end(), depthLimit);
  } catch (const full::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    std::string what = e.what();
    if (const auto p = what.find("] ");
        what.starts_with("[json.exception") && p != std::string::npos)
      what = what.substr(p + 2);
    throw ModelError("", "not JSON: " + what);
  }
  // Text one parser takes and the other does not, such as an integer beyond 64 bits.
  throw ModelError("", std::string("not JSON: ") + simdjson::error_message(fastError));
}

void adviseHuge(const void* p, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t from = (at + kHuge - 1) & ~(kHuge - 1), to = (at + bytes) & ~(kHuge - 1);
  if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// `dropText` lets the text go once parsed: the document holds its own copy of the strings,
// and the records made next take over its memory, already faulted in, instead of fresh pages.
template <typename DropText>
Model parsePadded(const char* data, std::size_t size, std::size_t capacity, DropText dropText) {
  simdjson::dom::parser parser(std::max<std::size_t>(size, 64));
  if (parser.allocate(std::max<std::size_t>(size, 64), kMaxDepth) != simdjson::SUCCESS)
    throw ModelError("", "cannot take the model into memory");
  // The tape takes 8 bytes a byte of text: huge pages fault it in a 2 MiB at a time.
  adviseHuge(parser.doc.tape.get(), (std::max<std::size_t>(size, 64) + 3) * 8);
  adviseHuge(parser.doc.string_buf.get(), std::max<std::size_t>(size, 64) * 5 / 3);
  simdjson::dom::element root;
  const simdjson::error_code err = parser
                                       .parse(reinterpret_cast<const std::uint8_t*>(data), size,
                                              capacity < size + simdjson::SIMDJSON_PADDING)
                                       .get(root);
  if (err == simdjson::DEPTH_ERROR)
    throw ModelError("", "not JSON of a model: nested deeper than " + std::to_string(kMaxDepth));
  if (err != simdjson::SUCCESS) refuseText(std::string_view(data, size), err);
  dropText();
  // The document no longer needs the index: its memory goes back before the records grow.
  parser.implementation->structural_indexes.reset();
  return readRoot(json(root));
}

// The model with its long lists read ahead and the rest of the text walked as a document;
// none when either pass meets anything but a sound model, which the full read then reports
// in its own words.
std::optional<Model> readAheadModel(const char* data, std::size_t size, std::size_t capacity) {
  std::optional<ReadAhead> ahead = readAhead(data, size, capacity, {recordFits, cordsFit});
  if (!ahead) return std::nullopt;
  simdjson::dom::parser parser;
  if (parser.allocate(std::max<std::size_t>(ahead->rest.size(), 64), kMaxDepth) !=
      simdjson::SUCCESS)
    return std::nullopt;
  simdjson::dom::element root;
  if (parser.parse(ahead->rest).get(root) != simdjson::SUCCESS) return std::nullopt;
  try {
    return readRoot(json(root), &ahead->floors);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

Model readModel(std::string_view text) {
  simdjson::padded_string padded(text);
  if (std::optional<Model> m =
          readAheadModel(padded.data(), padded.size(), padded.size() + simdjson::SIMDJSON_PADDING))
    return std::move(*m);
  return parsePadded(padded.data(), padded.size(), padded.size() + simdjson::SIMDJSON_PADDING,
                     [&] { padded = simdjson::padded_string(); });
}

Model readModelFile(const std::string& path) {
  // A folder opens as an empty stream, which would read as a JSON syntax error.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw ModelError("", path + ": is a folder, not a model");
  ModelText text = readModelText(path);
  if (std::optional<Model> m = readAheadModel(text.data(), text.size(), text.capacity()))
    return std::move(*m);
  return parsePadded(text.data(), text.size(), text.capacity(), [&] { text.clear(); });
}

}  // namespace structifc
