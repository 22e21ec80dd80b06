#pragma once
// Sequences that member operations take and return.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/skip.hpp"
#include "core/value.hpp"
#include "ifc/entity.hpp"

namespace structifc {

using Elements = std::vector<ifc::Entity>;

/// A record met at a joint: a reference to the floor's own record, so that a joint shared by
/// many members lists them without copying each. A temporary record (a test's, a caller's
/// own) is kept alive by the reference instead.
class RecordRef {
 public:
  RecordRef(const Record& r) : record_(&r) {}  // NOLINT: a reference stands for its record
  RecordRef(Record&& r)                        // NOLINT
      : owned_(std::make_shared<const Record>(std::move(r))), record_(owned_.get()) {}
  operator const Record&() const { return *record_; }  // NOLINT
  const Record& get() const { return *record_; }
  const Value& operator[](std::size_t i) const { return (*record_)[i]; }
  std::size_t size() const { return record_->size(); }
  friend bool operator==(const RecordRef& a, const RecordRef& b) { return a.get() == b.get(); }

 private:
  std::shared_ptr<const Record> owned_;
  const Record* record_;
};

using JointBeams = std::vector<std::pair<Value, RecordRef>>;                  // (joint, beam)
using JointWalls = std::vector<std::pair<Value, RecordRef>>;                  // (joint, wall)
using JointBeamSets = std::vector<std::pair<Value, std::vector<RecordRef>>>;  // (joint, beams)

/// What a typed member operation made: its elements, or why it made none.
struct MemberOutcome {
  Elements elements;
  std::optional<SkipReason> skipped;
};

}  // namespace structifc
