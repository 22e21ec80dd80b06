#pragma once
// The long lists of a model (each standard floor's members and slabs) read straight from the
// text in one pass, without a parsed document or an index of the text: the token readers of
// model_read_tokens.hpp turn each field into a Value as they meet it. Only the common forms
// are taken (positional records, slabs of the known keys); the rest of the text, those lists
// cut out, is left for the reader's walk, which parses it in full.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record_tables.hpp"
#include "core/value.hpp"
#include "export/model.hpp"

namespace structifc {

/// The member lists a standard floor holds, in the order the reader reads them.
inline constexpr std::array<const char*, 6> kAheadLists = {"beams",  "subBeams", "columns",
                                                           "braces", "walls",    "cantiSlabs"};
inline constexpr std::array<const RecordTable*, 6> kAheadTables = {
    &tables::beam,  &tables::subBeam, &tables::column,
    &tables::brace, &tables::wall,    &tables::cantiSlab};

/// What a record or an outline must be to be taken: the reader's own checks, asked while the
/// record is still in the cache. None: anything is taken.
struct AheadChecks {
  bool (*record)(const Record&, const RecordTable&) = nullptr;
  bool (*cords)(const Value&) = nullptr;
};

/// A member list read ahead.
struct AheadList {
  /// The positional records, in order, without those of another form.
  std::vector<Record> records;
  /// Records of another form (named, or with a field no positional record of this pass
  /// holds), each with its place in the list and its text as written: few, and read one by
  /// one by the full reader.
  std::vector<std::pair<std::size_t, std::string_view>> others;
};

struct AheadFloor {
  /// By kAheadLists; none where the floor's list was not read ahead (absent, or not a list).
  std::array<std::optional<AheadList>, kAheadLists.size()> lists;
  std::optional<std::vector<SlabEntry>> slabs;
};

struct ReadAhead {
  /// One a standard floor, by position.
  std::vector<AheadFloor> floors;
  /// The text with every list read ahead written as an empty list.
  std::string rest;
};

/// The lists read ahead from `size` bytes of JSON at `data` (`capacity` bytes readable, at
/// least the parser's padding beyond `size`, and kept while the result is used); none when
/// the text is broken JSON where the pass reads it (the lists, and the brackets and strings
/// on the way to them: the rest is judged by the full parser), or holds nothing this pass
/// takes. A slab list of another form (a named record, a number beyond 64 bits, a record or
/// outline that fails `checks`) is left in the text. The full reader then reads the text and
/// says what is wrong with it.
std::optional<ReadAhead> readAhead(const char* data, std::size_t size, std::size_t capacity,
                                   const AheadChecks& checks = {});

}  // namespace structifc
