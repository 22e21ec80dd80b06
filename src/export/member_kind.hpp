#pragma once
// The kinds of member the export walks, in the order a standard floor is built.

#include <array>
#include <string_view>

#include "core/record_tables.hpp"

namespace structifc {

enum class MemberKind {
  Beam,
  SubBeam,
  Column,
  Brace,
  Wall,
  WallHoles,  // the openings of one wall, built as one step after the wall
  Slab,
  SlabHoles,  // the openings of one slab panel
  CantiSlab,
};

inline constexpr std::array<MemberKind, 9> kMemberKinds{
    MemberKind::Beam,  MemberKind::SubBeam,   MemberKind::Column,
    MemberKind::Brace, MemberKind::Wall,      MemberKind::WallHoles,
    MemberKind::Slab,  MemberKind::SlabHoles, MemberKind::CantiSlab};

/// For people: "secondary beam", "wall holes".
constexpr std::string_view memberKindName(MemberKind k) {
  switch (k) {
    case MemberKind::Beam: return "beam";
    case MemberKind::SubBeam: return "secondary beam";
    case MemberKind::Column: return "column";
    case MemberKind::Brace: return "brace";
    case MemberKind::Wall: return "wall";
    case MemberKind::WallHoles: return "wall holes";
    case MemberKind::Slab: return "slab";
    case MemberKind::SlabHoles: return "slab holes";
    case MemberKind::CantiSlab: return "cantilever slab";
  }
  return "member";
}

/// For reports: the model file's key of the kind ("subBeams"; holes: "wallHoles").
constexpr std::string_view memberKindKey(MemberKind k) {
  switch (k) {
    case MemberKind::Beam: return "beams";
    case MemberKind::SubBeam: return "subBeams";
    case MemberKind::Column: return "columns";
    case MemberKind::Brace: return "braces";
    case MemberKind::Wall: return "walls";
    case MemberKind::WallHoles: return "wallHoles";
    case MemberKind::Slab: return "slabs";
    case MemberKind::SlabHoles: return "slabHoles";
    case MemberKind::CantiSlab: return "cantiSlabs";
  }
  return "members";
}

/// The table of the records a member of kind `k` is built from.
constexpr const RecordTable& recordTable(MemberKind k) {
  switch (k) {
    case MemberKind::Beam: return tables::beam;
    case MemberKind::SubBeam: return tables::subBeam;
    case MemberKind::Column: return tables::column;
    case MemberKind::Brace: return tables::brace;
    case MemberKind::Wall: return tables::wall;
    case MemberKind::WallHoles: return tables::wallHole;
    case MemberKind::Slab: return tables::slab;
    case MemberKind::SlabHoles: return tables::slabHole;
    case MemberKind::CantiSlab: return tables::cantiSlab;
  }
  return tables::beam;
}

}  // namespace structifc
