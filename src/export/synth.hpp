#pragma once
// A synthetic reinforced-concrete tower with every member kind, for benchmarks, demos and
// tests: a rectangular column grid of bays, standard floors repeated up the storeys.

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

namespace structifc {

struct SynthOptions {
  int storeys = 10;
  int baysX = 22;  // bays along x (spans of 8000 mm)
  int baysY = 22;  // bays along y (spans of 7200 mm)
  std::uint64_t seed = 1;
  std::string name = "Synthetic tower";
  /// Every storey its own standard floor, so that each member is built rather than copied.
  bool distinct = false;
  /// Above 0: instead of the tower, one storey holding only a plain grid of this many beams.
  int gridBeams = 0;
};

/// Limits of the options, so that a typing slip cannot ask for terabytes.
inline constexpr int kSynthMinBays = 3;
inline constexpr int kSynthMaxBays = 200;
inline constexpr int kSynthMaxStoreys = 1000;
inline constexpr int kSynthMaxGridBeams = 2'000'000;

/// The model in the JSON form the exporter reads. The same options give the same model;
/// the member count grows linearly with storeys x bays. Every floor holds: a grid of
/// beams with joints (eccentric at the perimeter, a composite line, an oblique beam),
/// secondary beams, plain, rotated eccentric, composite and tapered columns, diagonal
/// braces, a core of walls with L, T and oblique junctions and openings, an arc beam over
/// an arc wall, flat and triangular slab panels with holes, a curved-outline panel, straight
/// and arc cantilever slabs on tapered cantilever beams. The roof has a sloped bay on
/// sloping beams, the other floors a folded panel (a sunk wet room); a model of one storey
/// has both.
/// Throws ValueError for options outside the limits above.
nlohmann::ordered_json synthModel(const SynthOptions& options);

/// Writes a model readably: objects indented, each member record on one line.
void writeModelJson(std::ostream& out, const nlohmann::ordered_json& model);

}  // namespace structifc
