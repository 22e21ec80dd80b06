#include "export/model_read_ahead.hpp"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "export/text_pool.hpp"

namespace structifc {

namespace {

namespace od = simdjson::ondemand;

// Lists in a field no deeper than an outline's (pieces of points of numbers), with room.
constexpr int kMaxFieldDepth = 4;

constexpr std::size_t kNoList = kAheadLists.size();

std::size_t listIndex(od::raw_json_string key) {
  for (std::size_t i = 0; i < kAheadLists.size(); ++i)
    if (key == kAheadLists[i]) return i;
  return kNoList;
}

// Every step answers whether the text is of the form taken. Broken JSON ends the pass; a
// list of any other form is left in the text, as written, for the full reader's walk. Keys
// are compared as written: one spelled with escapes is not matched, and is left too.
class Pass {
 public:
  Pass(od::document& doc, const char* data, std::size_t size, std::string& rest,
       const AheadChecks& checks)
      : doc_(doc), data_(data), size_(size), out_(&rest), checks_(checks) {}

  bool root(ReadAhead& out) {
    od::object root;
    if (!ok(doc_.get_object().get(root))) return false;
    for (auto field : root) {
      od::raw_json_string key;
      if (!ok(field.key().get(key))) return false;
      if (!(key == "standardFloors")) continue;
      od::value v;
      od::json_type t;
      if (!ok(field.value().get(v)) || !ok(v.type().get(t))) return false;
      if (t != od::json_type::array) continue;
      od::array floors;
      if (!ok(v.get_array().get(floors))) return false;
      out.floors.clear();
      for (auto item : floors) {
        od::value fv;
        if (!ok(item.get(fv)) || !ok(fv.type().get(t))) return false;
        AheadFloor& floor = out.floors.emplace_back();
        if (t == od::json_type::object && !this->floor(fv, floor)) return false;
      }
    }
    // Nothing cut out: the full reader is as fast.
    if (copied_ == 0) return false;
    out_->append(data_ + copied_, size_ - copied_);
    return true;
  }

 private:
  // False, and the pass ends, on broken JSON.
  bool ok(simdjson::error_code e) {
    if (e != simdjson::SUCCESS) broken_ = true;
    return e == simdjson::SUCCESS;
  }

  bool floor(od::value v, AheadFloor& out) {
    TextPool pool;
    pool_ = &pool;
    od::object obj;
    if (!ok(v.get_object().get(obj))) return false;
    for (auto field : obj) {
      od::raw_json_string key;
      od::value fv;
      od::json_type t;
      if (!ok(field.key().get(key)) || !ok(field.value().get(fv)) || !ok(fv.type().get(t)))
        return false;
      if (t != od::json_type::array) continue;
      const std::size_t list = listIndex(key);
      const bool slabs = list == kNoList && key == "slabs";
      if (list == kNoList && !slabs) continue;
      const char* from = fv.raw_json_token().data();
      const bool taken = slabs ? this->slabs(fv, out.slabs.emplace())
                               : members(fv, *kAheadTables[list], out.lists[list].emplace());
      if (broken_) return false;
      if (!taken) {
        // The rest of the list is skipped by the walk to the next key.
        if (slabs)
          out.slabs.reset();
        else
          out.lists[list].reset();
        continue;
      }
      if (!cut(from)) return false;
    }
    pool_ = nullptr;
    return true;
  }

  // The list just read, from its opening bracket up to the next token, written as [].
  bool cut(const char* from) {
    const char* to = nullptr;
    if (!ok(doc_.current_location().get(to))) return false;
    out_->append(data_ + copied_, static_cast<std::size_t>(from - data_) - copied_);
    out_->append("[]");
    copied_ = static_cast<std::size_t>(to - data_);
    return true;
  }

  // A slab's rows: positional records only.
  bool records(od::value v, const RecordTable& table, std::vector<Record>& out) {
    od::array list;
    if (!ok(v.get_array().get(list))) return false;
    std::size_t& length = lengthOf(table);
    for (auto item : list) {
      od::value rv;
      if (!ok(item.get(rv)) || !record(rv, table, out.emplace_back(), length)) return false;
    }
    return true;
  }

  // A member list: a record of another form is kept as written, its end found where the
  // walk reaches the next record (or the list's end).
  bool members(od::value v, const RecordTable& table, AheadList& out) {
    od::array list;
    if (!ok(v.get_array().get(list))) return false;
    std::size_t& length = lengthOf(table);
    const char* other = nullptr;
    std::size_t at = 0;
    for (auto item : list) {
      if (other && !endOther(out, at - 1, other, ',')) return false;
      other = nullptr;
      od::value rv;
      if (!ok(item.get(rv))) return false;
      const char* from = rv.raw_json_token().data();
      if (!record(rv, table, out.records.emplace_back(), length)) {
        if (broken_) return false;
        out.records.pop_back();
        other = from;
      }
      ++at;
    }
    // The walk is past the list's closing bracket.
    return !other || endOther(out, at - 1, other, ']');
  }

  // The text of the record at `from`, up to the token the walk is at, without the `after` (the
  // comma or the closing bracket) and the blanks before it.
  bool endOther(AheadList& out, std::size_t at, const char* from, char after) {
    const char* to = nullptr;
    if (!ok(doc_.current_location().get(to))) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (to > from && blank(to[-1])) --to;
    if (to == from || to[-1] != after) return ok(simdjson::TAPE_ERROR);
    --to;
    while (to > from && blank(to[-1])) --to;
    out.others.emplace_back(at, std::string_view(from, static_cast<std::size_t>(to - from)));
    return true;
  }

  // A positional record's fields, checked against its table. Records of a kind are mostly
  // of one length: the `length` of the last is reserved, a record of another fitted.
  bool record(od::value v, const RecordTable& table, Record& out, std::size_t& length) {
    od::json_type t;
    if (!ok(v.type().get(t)) || t != od::json_type::array) return false;
    od::array fields;
    if (!ok(v.get_array().get(fields))) return false;
    out.reserve(length);
    for (auto item : fields) {
      od::value fv;
      if (!ok(item.get(fv)) || !value(fv, out.emplace_back(), 0)) return false;
    }
    if (out.size() != out.capacity()) out.shrink_to_fit();
    length = out.size();
    return !checks_.record || checks_.record(out, table);
  }

  // As the full reader makes a field: integers as integers, other numbers as reals, lists
  // element by element; an object, or an integer only an unsigned one holds, is not taken.
  bool value(od::value v, Value& out, int depth) {
    od::json_type t;
    if (!ok(v.type().get(t))) return false;
    switch (t) {
      case od::json_type::number: {
        od::number n;
        if (!ok(v.get_number().get(n))) return false;
        if (n.get_number_type() == od::number_type::signed_integer)
          out = n.get_int64();
        else if (n.get_number_type() == od::number_type::floating_point_number)
          out = n.get_double();
        else
          return false;
        return true;
      }
      case od::json_type::string: {
        std::string_view s;
        if (!ok(v.get_string().get(s))) return false;
        out = pool_->get(s);
        return true;
      }
      case od::json_type::boolean: {
        bool b = false;
        if (!ok(v.get_bool().get(b))) return false;
        out = b;
        return true;
      }
      case od::json_type::null: {
        bool null = false;
        return ok(v.is_null().get(null)) && null;
      }
      case od::json_type::array: {
        if (depth >= kMaxFieldDepth) return false;
        od::array elements;
        if (!ok(v.get_array().get(elements))) return false;
        Value::List list;
        for (auto item : elements) {
          od::value ev;
          if (!ok(item.get(ev)) || !value(ev, list.emplace_back(), depth + 1)) return false;
        }
        out = Value(std::move(list));
        return true;
      }
      case od::json_type::object: return false;
    }
    return false;
  }

  // Slabs of the keys the reader knows, each once, with a positional record.
  bool slabs(od::value v, std::vector<SlabEntry>& out) {
    od::array list;
    if (!ok(v.get_array().get(list))) return false;
    for (auto item : list) {
      od::value sv;
      od::json_type t;
      if (!ok(item.get(sv)) || !ok(sv.type().get(t)) || t != od::json_type::object) return false;
      od::object obj;
      if (!ok(sv.get_object().get(obj))) return false;
      SlabEntry& s = out.emplace_back();
      bool hasRecord = false, hasCords = false, hasAdj = false, hasProps = false, hasHoles = false;
      for (auto field : obj) {
        od::raw_json_string key;
        od::value fv;
        if (!ok(field.key().get(key)) || !ok(field.value().get(fv))) return false;
        if (key == "record") {
          if (hasRecord || !record(fv, tables::slab, s.record, lengthOf(tables::slab)))
            return false;
          hasRecord = true;
          continue;
        }
        const bool adj = key == "adjBeams", props = !adj && key == "props",
                   holes = !adj && !props && key == "holes";
        if (adj || props || holes) {
          bool& given = adj ? hasAdj : props ? hasProps : hasHoles;
          if (given || !ok(fv.type().get(t)) || t != od::json_type::array) return false;
          given = true;
          std::vector<Record>& rows = adj ? s.adjBeams.emplace() : props ? s.props : s.holes;
          const RecordTable& table = adj     ? tables::adjBeam
                                     : props ? tables::slabProp
                                             : tables::slabHole;
          if (!records(fv, table, rows)) return false;
        } else if (key == "cords") {
          if (hasCords || !ok(fv.type().get(t)) || t != od::json_type::array ||
              !value(fv, s.cords, 0) || (checks_.cords && !checks_.cords(s.cords)))
            return false;
          hasCords = true;
        } else {
          return false;
        }
      }
      if (!hasRecord) return false;
    }
    return true;
  }

  od::document& doc_;
  const char* data_;
  std::size_t size_;
  std::string* out_;
  const AheadChecks& checks_;
  std::size_t copied_ = 0;  // bytes of the text up to which `out_` holds it
  TextPool* pool_ = nullptr;
  std::size_t& lengthOf(const RecordTable& table) {
    for (std::size_t i = 0; i < tables::kAll.size(); ++i)
      if (tables::kAll[i] == &table) return lengths_[i];
    return lengths_.back();
  }

  std::array<std::size_t, tables::kAll.size() + 1> lengths_{};
  bool broken_ = false;
};

}  // namespace

std::optional<ReadAhead> readAhead(const char* data, std::size_t size, std::size_t capacity,
                                   const AheadChecks& checks) {
  if (capacity < size + simdjson::SIMDJSON_PADDING) return std::nullopt;
  od::parser parser;
  od::document doc;
  if (parser.iterate(data, size, capacity).get(doc)) return std::nullopt;
  ReadAhead out;
  Pass pass(doc, data, size, out.rest, checks);
  if (!pass.root(out)) return std::nullopt;
  return out;
}

}  // namespace structifc
