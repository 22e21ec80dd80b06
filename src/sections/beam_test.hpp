#pragma once

#include "core/value.hpp"

namespace structifc::Beam {

/// True when both ends of the beam record have their tops at the same elevation.
bool isHorizontal(const Record& beam);

/// The same from the tops' offsets above the storey height (hDiff + zDiff of each end).
bool isHorizontal(double top1, double top2);

}  // namespace structifc::Beam
