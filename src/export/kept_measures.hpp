#pragma once
// A body's measures as an element keeps them from its build to its quantities: only what
// the quantities read, as the exact numbers measured, so that reading them back writes what
// measuring the body again would.

#include <cstdint>

#include "ifc/body_measures.hpp"

namespace structifc {

class KeptMeasures {
 public:
  explicit KeptMeasures(const ifc::BodyMeasures& m)
      : length_(m.length),
        area_(m.section.area),
        width_(m.section.width),
        depth_(m.section.depth),
        perimeter_(m.section.perimeter),
        grossVolume_(m.grossVolume),
        netVolume_(m.netVolume.value_or(0.0)),
        rise_(m.rise),
        flags_(static_cast<std::uint8_t>((m.netVolume ? kNet : 0) | (m.modified ? kModified : 0) |
                                         (m.revolved ? kRevolved : 0) |
                                         (m.tapered ? kTapered : 0))) {}

  /// The measures again; the section's centroid, which no quantity reads, is not kept.
  ifc::BodyMeasures measures() const {
    ifc::BodyMeasures m;
    m.length = length_;
    m.section.area = area_;
    m.section.width = width_;
    m.section.depth = depth_;
    m.section.perimeter = perimeter_;
    m.grossVolume = grossVolume_;
    if (flags_ & kNet) m.netVolume = netVolume_;
    m.modified = (flags_ & kModified) != 0;
    m.revolved = (flags_ & kRevolved) != 0;
    m.tapered = (flags_ & kTapered) != 0;
    m.rise = rise_;
    return m;
  }

 private:
  static constexpr std::uint8_t kNet = 1, kModified = 2, kRevolved = 4, kTapered = 8;
  double length_, area_, width_, depth_, perimeter_, grossVolume_, netVolume_, rise_;
  std::uint8_t flags_;
};

}  // namespace structifc
