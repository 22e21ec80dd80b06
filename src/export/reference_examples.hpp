#pragma once
// The worked examples of the model reference: one standard floor holding an example of
// every member kind, in the positional form, and the named form of any record.

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "core/record_table.hpp"

namespace structifc {

struct ReferenceExample {
  std::string_view title;          // "Beam"
  std::string_view floorKey;       // where it goes in a standard floor: "beams"
  const RecordTable* table;        // of each record of the list (slabs: of the slab record)
  nlohmann::ordered_json records;  // the list (wallHoles: the object) in positional form
};

/// The examples, each a part of one standard floor that reads and exports correctly.
const std::vector<ReferenceExample>& referenceExamples();

/// The standard floor made of every example: id 1, a storey height of 3000 mm.
nlohmann::ordered_json referenceExampleFloor();

/// The record as an object of its fields by name, leaving out each field whose value is what
/// the named form puts there anyway.
nlohmann::ordered_json namedRecord(const nlohmann::ordered_json& positional,
                                   const RecordTable& table);

/// The example's list (or wallHoles object, or slab entries) with every record named.
nlohmann::ordered_json namedExample(const ReferenceExample& example);

}  // namespace structifc
