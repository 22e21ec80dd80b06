#pragma once
// Builds the members of one storey into a file: every member call guarded by a mark so that
// a failing member leaves nothing behind, every element placed on the storey, contained in
// it, its openings relating to it. Touches nothing but the file and the result it returns,
// so storeys can be built apart (each in its own clone of the file) and merged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/skip.hpp"
#include "core/value.hpp"
#include "export/bim_use.hpp"
#include "export/floor_plan.hpp"
#include "export/kept_measures.hpp"
#include "export/material_table.hpp"
#include "export/member_kind.hpp"
#include "export/model.hpp"
#include "export/spatial_frame.hpp"
#include "ifc/file.hpp"

namespace structifc {

enum class ElementRole {
  Whole,     // an element standing for its member
  Assembly,  // the IfcElementAssembly of a composite section
  Part,      // one part of an assembly (host = the assembly)
  Opening,   // an opening (host = the element it voids)
};

/// One element the export built, with what traces it back to the model.
struct BuiltElement {
  ifc::Entity entity;
  MemberKind kind;
  ElementRole role = ElementRole::Whole;
  ifc::Entity host;                         // Part: its assembly; Opening: the element it voids
  const Record* record = nullptr;           // into the Model, which must outlive this (an opening:
                                            // its hole record)
  std::size_t storey = 0;                   // index into Model::storeys
  Value floorId;                            // the standard floor's id
  Value section;                            // section string; walls and slabs: their thickness
  Value material;                           // the record's material code; None where it has none
  const Material* materialEntry = nullptr;  // into the Model; none for openings and voids
  std::uint32_t bimUse = UINT32_MAX;        // into StoreyResult::bimUses; none when unset
  /// An opening: the area of its host's face (a wall's side, a slab's plan) it takes out, the
  /// part within the host less what an earlier opening of the host already took; nothing
  /// where it was not worked out (the opening's own cross-section counts then).
  std::optional<double> voidArea;
  /// Its body's measures as the build left it (into StoreyResult::measures, shared with the
  /// storey's copies); none when it has no measurable body or was not built by buildStorey.
  const KeptMeasures* measures = nullptr;
};

struct MemberFailure {
  std::size_t storey = 0;
  std::string storeyName;
  MemberKind kind;
  std::string id;       // the member's identifier in text form
  std::string message;  // what went wrong, the member's label in front: "beam 7: ..."
};

struct SkippedMember {
  std::size_t storey = 0;
  std::string storeyName;
  MemberKind kind;
  std::string id;
  SkipReason reason;
  std::string message;  // the library's line for the member, when it sent one
};

struct StoreyResult {
  std::vector<BuiltElement> elements;  // in creation order
  std::vector<MemberFailure> failures;
  std::vector<SkippedMember> skipped;
  std::vector<std::string> messages;  // the library's messages, in order
  std::vector<BimUse> bimUses;        // what the elements take of the shared BIM resources
  /// The bodies' measures the elements point to: a copied storey's bodies are the same
  /// instances copied, so the copy shares them.
  std::shared_ptr<const std::vector<KeptMeasures>> measures;
  std::size_t members = 0;  // member steps done (a wall's holes are one step)
  bool stopped = false;     // a failure ended the storey (stopAtFailure)
};

struct StoreyBuildOptions {
  bool stopAtFailure = false;
  /// Called after each member step with the steps done so far in this storey.
  std::function<void(std::size_t)> progress;
};

/// Builds storey `storey` of `model` into `file`, which holds `frame` (or is a clone of the
/// file that does); `plan` is planFloor of the storey's standard floor. The library's
/// messages are collected in the result, not printed. A member that fails is rolled back
/// and recorded; only running out of memory escapes.
StoreyResult buildStorey(ifc::File& file, const SpatialFrame& frame, const Model& model,
                         std::size_t storey, const FloorPlan& plan,
                         const StoreyBuildOptions& options = {});

/// The member steps buildStorey takes for `floor` (for progress totals).
std::size_t memberSteps(const StandardFloor& floor);

}  // namespace structifc
