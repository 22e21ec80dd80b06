#pragma once
// The long lists of a model (each standard floor's members and slabs) read straight from the
// text in one pass, without a parsed document: simdjson's On-Demand parser turns each field
// into a Value as it meets it. Only the common forms are taken (positional records, slabs of
// the known keys); the rest of the text, those lists cut out, is left for the reader's walk.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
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

struct AheadFloor {
  /// By kAheadLists; none where the floor's list was not read ahead (absent, or not a list).
  std::array<std::optional<std::vector<Record>>, kAheadLists.size()> lists;
  std::optional<std::vector<SlabEntry>> slabs;
};

struct ReadAhead {
  /// One a standard floor, by position.
  std::vector<AheadFloor> floors;
  /// The text with every list read ahead written as an empty list.
  std::string rest;
};

/// The lists read ahead from `size` bytes of JSON at `data` (`capacity` bytes readable, at
/// least the parser's padding beyond `size`); none when the text holds anything this pass
/// does not take: broken JSON, a named record, a number beyond 64 bits, a record or outline
/// that fails `checks`. The full reader then reads the text and says what is wrong with it.
std::optional<ReadAhead> readAhead(const char* data, std::size_t size, std::size_t capacity,
                                   const AheadChecks& checks = {});

}  // namespace structifc
