#pragma once

#include "core/value.hpp"

namespace structifc::Beam {

/// True when both ends of the beam record have their tops at the same elevation.
bool isHorizontal(const Record& beam);

}  // namespace structifc::Beam
