#include "export/model_read_ahead.hpp"

#include <simdjson.h>

#include <array>
#include <string_view>
#include <utility>

#include "export/model_read_tokens.hpp"
#include "export/text_pool.hpp"

namespace structifc {

namespace {

using tokens::Got;
using tokens::skipBlanks;

// Lists in a field no deeper than an outline's (pieces of points of numbers), with room.
constexpr int kMaxFieldDepth = 4;

constexpr std::size_t kNoList = kAheadLists.size();

std::size_t listIndex(std::string_view key) {
  for (std::size_t i = 0; i < kAheadLists.size(); ++i)
    if (key == kAheadLists[i]) return i;
  return kNoList;
}

// One walk over the text. Every step answers whether the text is of the form taken: Broken
// ends the pass; a list of any other form is left in the text, as written, for the full
// reader's walk, which also reads everything between the lists. Keys are compared as
// written: one spelled with escapes is not matched, and is left too.
class Pass {
 public:
  Pass(const char* data, std::size_t size, std::string& rest, const AheadChecks& checks)
      : data_(data), end_(data + size), p_(data), out_(&rest), checks_(checks) {}

  bool root(ReadAhead& out) {
    skipBlanks(p_, end_);
    if (p_ >= end_ || *p_ != '{') return false;
    const bool read = object([&](std::string_view key) {
      if (key != "standardFloors" || *p_ != '[') return tokens::skipValue(p_, end_);
      out.floors.clear();
      return list([&] {
        AheadFloor& floor = out.floors.emplace_back();
        return *p_ == '{' ? this->floor(floor) : tokens::skipValue(p_, end_);
      });
    });
    // Nothing cut out: the full reader is as fast.
    if (!read || copied_ == 0) return false;
    out_->append(data_ + copied_, static_cast<std::size_t>(end_ - data_) - copied_);
    return true;
  }

 private:
  // The members of the object at `p_`, each value handed to `value(key)` at its first
  // character, which must leave `p_` past it; false for broken JSON.
  template <typename F>
  bool object(F value) {
    ++p_;
    skipBlanks(p_, end_);
    if (p_ < end_ && *p_ == '}') return ++p_, true;
    for (;;) {
      std::string_view key;
      if (p_ >= end_ || *p_ != '"' || !tokens::skipString(p_, end_, key)) return false;
      skipBlanks(p_, end_);
      if (p_ >= end_ || *p_ != ':') return false;
      ++p_;
      skipBlanks(p_, end_);
      if (p_ >= end_ || !value(key)) return false;
      if (!next('}')) return false;
      if (closed_) return true;
    }
  }

  // The elements of the list at `p_`, each handed to `element()` as `object` does.
  template <typename F>
  bool list(F element) {
    ++p_;
    skipBlanks(p_, end_);
    if (p_ < end_ && *p_ == ']') return ++p_, true;
    for (;;) {
      if (p_ >= end_ || !element()) return false;
      if (!next(']')) return false;
      if (closed_) return true;
    }
  }

  // After a value: a comma and the next value's first character, or `close`.
  bool next(char close) {
    skipBlanks(p_, end_);
    if (p_ >= end_) return false;
    closed_ = *p_ == close;
    if (*p_ != ',' && !closed_) return false;
    ++p_;
    skipBlanks(p_, end_);
    return true;
  }

  // The same for the lists read ahead, where a step may also find a form not taken. The
  // cursor is the caller's: a record's fields are read with one kept in a register.
  template <typename F>
  Got elements(const char*& p, F element) {
    ++p;
    skipBlanks(p, end_);
    if (p < end_ && *p == ']') return ++p, Got::Taken;
    for (;;) {
      if (p >= end_) return Got::Broken;
      if (const Got got = element(); got != Got::Taken) return got;
      // A comma straight after the value, as most are written, then the next.
      if (p < end_ && *p == ',') {
        ++p;
        skipBlanks(p, end_);
        continue;
      }
      skipBlanks(p, end_);
      if (p >= end_) return Got::Broken;
      if (*p == ']') return ++p, Got::Taken;
      if (*p != ',') return Got::Broken;
      ++p;
      skipBlanks(p, end_);
    }
  }

  bool floor(AheadFloor& out) {
    TextPool pool;
    pool_ = &pool;
    const bool read = object([&](std::string_view key) {
      const std::size_t which = listIndex(key);
      const bool slabs = which == kNoList && key == "slabs";
      if ((which == kNoList && !slabs) || *p_ != '[') return tokens::skipValue(p_, end_);
      const char* const from = p_;
      const Got got =
          slabs ? this->slabs(out.slabs.emplace()) : members(which, out.lists[which].emplace());
      if (got == Got::Broken) return false;
      if (got == Got::Other) {
        if (slabs)
          out.slabs.reset();
        else
          out.lists[which].reset();
        p_ = from;
        return tokens::skipValue(p_, end_);
      }
      if (slabs)
        hint(kNoList) = out.slabs->size();
      else
        hint(which) = out.lists[which]->records.size();
      cut(from);
      return true;
    });
    pool_ = nullptr;
    return read;
  }

  // The list just read, from its opening bracket up to the next token, written as [].
  void cut(const char* from) {
    skipBlanks(p_, end_);
    out_->append(data_ + copied_, static_cast<std::size_t>(from - data_) - copied_);
    out_->append("[]");
    copied_ = static_cast<std::size_t>(p_ - data_);
  }

  // Floors are alike: a list is reserved the length of the same list on the floor before.
  std::size_t& hint(std::size_t list) { return hints_[list]; }

  // A slab's rows: positional records only.
  Got records(const RecordTable& table, std::vector<Record>& out) {
    if (*p_ != '[') return Got::Other;
    return elements(p_, [&] { return record(table, out.emplace_back()); });
  }

  // A member list: a record of another form is kept as written, for the full reader.
  Got members(std::size_t which, AheadList& out) {
    const RecordTable& table = *kAheadTables[which];
    out.records.reserve(hint(which));
    std::size_t at = 0;
    return elements(p_, [&] {
      const char* const from = p_;
      const Got got = record(table, out.records.emplace_back());
      if (got == Got::Other) {
        out.records.pop_back();
        p_ = from;
        if (!tokens::skipValue(p_, end_)) return Got::Broken;
        out.others.emplace_back(at, std::string_view(from, static_cast<std::size_t>(p_ - from)));
      }
      ++at;
      return got == Got::Broken ? Got::Broken : Got::Taken;
    });
  }

  // A positional record's fields, checked against its table. Records of a kind are mostly
  // of one length: the length of the last is reserved, a record of another fitted.
  Got record(const RecordTable& table, Record& out) {
    if (*p_ != '[') return Got::Other;
    std::size_t& length = lengthOf(table);
    out.reserve(length);
    const char* p = p_;
    const Got got = elements(p, [&] {
      // The commonest fields, integers of a few digits before a comma or a bracket (codes,
      // zeros, coordinates), made in place; a leading zero only alone, as JSON has it.
      if (tokens::digit(p[0])) {
        if (p + 1 < end_ && (p[1] == ',' || p[1] == ']')) {
          out.emplace_back(static_cast<std::int64_t>(*p++ - '0'));
          return Got::Taken;
        }
        std::uint64_t n = 0;
        const int count = p[0] == '0' ? 0 : tokens::leadingDigits(p, n);
        if (count > 0 && count < 8 && p + count < end_ && (p[count] == ',' || p[count] == ']')) {
          out.emplace_back(static_cast<std::int64_t>(n));
          p += count;
          return Got::Taken;
        }
      }
      return value(p, out.emplace_back(), 0);
    });
    if (got != Got::Taken) return got;
    p_ = p;
    if (out.size() != out.capacity()) out.shrink_to_fit();
    length = out.size();
    return !checks_.record || checks_.record(out, table) ? Got::Taken : Got::Other;
  }

  // As the full reader makes a field: integers as integers, other numbers as reals, lists
  // element by element; an object, or an integer only an unsigned one holds, is not taken.
  Got value(const char*& p, Value& out, int depth) {
    switch (*p) {
      case '"': {
        std::string_view s;
        const Got got = tokens::readString(p, end_, s);
        if (got == Got::Taken) out = pool_->get(s);
        return got;
      }
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': return tokens::readNumber(p, end_, out);
      case 't':
      case 'f':
      case 'n': return tokens::readLiteral(p, end_, out);
      case '[': {
        if (depth >= kMaxFieldDepth) return Got::Other;
        Value::List list;
        const Got got = elements(p, [&] { return value(p, list.emplace_back(), depth + 1); });
        if (got == Got::Taken) out = Value(std::move(list));
        return got;
      }
      case '{': return Got::Other;
      default: return Got::Broken;
    }
  }

  // Slabs of the keys the reader knows, each once, with a positional record.
  Got slabs(std::vector<SlabEntry>& out) {
    out.reserve(hint(kNoList));
    return elements(p_, [&] {
      if (*p_ != '{') return Got::Other;
      SlabEntry& s = out.emplace_back();
      bool hasRecord = false, hasCords = false, hasAdj = false, hasProps = false, hasHoles = false;
      Got got = Got::Taken;
      const bool read = object([&](std::string_view key) {
        if (key == "record") {
          got = hasRecord ? Got::Other : record(tables::slab, s.record);
          hasRecord = true;
        } else if (key == "adjBeams" || key == "props" || key == "holes") {
          const bool adj = key == "adjBeams", props = key == "props";
          bool& given = adj ? hasAdj : props ? hasProps : hasHoles;
          std::vector<Record>& rows = adj ? s.adjBeams.emplace() : props ? s.props : s.holes;
          const RecordTable& table = adj     ? tables::adjBeam
                                     : props ? tables::slabProp
                                             : tables::slabHole;
          got = given ? Got::Other : records(table, rows);
          given = true;
        } else if (key == "cords") {
          got = hasCords || *p_ != '[' ? Got::Other : value(p_, s.cords, 0);
          if (got == Got::Taken && checks_.cords && !checks_.cords(s.cords)) got = Got::Other;
          hasCords = true;
        } else {
          got = Got::Other;
        }
        // The object's walk ends at a form not taken.
        return got == Got::Taken;
      });
      if (got != Got::Taken) return got;
      if (!read) return Got::Broken;
      return hasRecord ? Got::Taken : Got::Other;
    });
  }

  std::size_t& lengthOf(const RecordTable& table) {
    for (std::size_t i = 0; i < tables::kAll.size(); ++i)
      if (tables::kAll[i] == &table) return lengths_[i];
    return lengths_.back();
  }

  const char* const data_;
  const char* const end_;
  const char* p_;
  std::string* out_;
  const AheadChecks& checks_;
  std::size_t copied_ = 0;  // bytes of the text up to which `out_` holds it
  bool closed_ = false;     // the last next() met the closing bracket
  TextPool* pool_ = nullptr;
  std::array<std::size_t, tables::kAll.size() + 1> lengths_{};
  std::array<std::size_t, kAheadLists.size() + 1> hints_{};
};

}  // namespace

std::optional<ReadAhead> readAhead(const char* data, std::size_t size, std::size_t capacity,
                                   const AheadChecks& checks) {
  if (capacity < size + simdjson::SIMDJSON_PADDING) return std::nullopt;
  ReadAhead out;
  Pass pass(data, size, out.rest, checks);
  if (!pass.root(out)) return std::nullopt;
  return out;
}

}  // namespace structifc
