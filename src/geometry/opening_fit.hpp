#pragma once
// How the openings of one host lie in it: the part of each within the host, and which
// openings overlap, so that the host's net quantities take out what is really removed.

#include <cstddef>
#include <optional>
#include <vector>

namespace structifc {

/// A point of a host's face: a wall's elevation (along, up) or a slab's plan (x, y).
struct FacePoint {
  double x = 0.0;
  double y = 0.0;
};

using FaceRing = std::vector<FacePoint>;  // closed implicitly, either orientation

struct OpeningFit {
  double area = 0.0;     // the opening's own area
  double inside = 0.0;   // of it within the host
  double removed = 0.0;  // of that, not already taken out by an earlier opening
  /// The first earlier opening it overlaps by more than the tolerance, if any.
  std::optional<std::size_t> overlaps;
};

/// The fit of each opening (a simple ring, normally a rectangle) in the host (a simple ring):
/// the sum of `removed` is the area of the union of the openings within the host. An area below
/// `tolerance` times the opening's own area counts as none (rounding at the host's edges). Each
/// opening is compared with the union of the earlier ones, grown one opening at a time.
/// GeometryError when the geometry library fails.
std::vector<OpeningFit> fitOpenings(const FaceRing& host, const std::vector<FaceRing>& openings,
                                    double tolerance);

}  // namespace structifc
