#pragma once
// Sequences that member operations take and return.

#include <optional>
#include <utility>
#include <vector>

#include "core/skip.hpp"
#include "core/value.hpp"
#include "ifc/entity.hpp"

namespace structifc {

using Elements = std::vector<ifc::Entity>;
using JointBeams = std::vector<std::pair<Value, Record>>;                // (joint, beam)
using JointWalls = std::vector<std::pair<Value, Record>>;                // (joint, wall)
using JointBeamSets = std::vector<std::pair<Value, std::vector<Record>>>;  // (joint, beams)

/// What a typed member operation made: its elements, or why it made none.
struct MemberOutcome {
  Elements elements;
  std::optional<SkipReason> skipped;
};

}  // namespace structifc
