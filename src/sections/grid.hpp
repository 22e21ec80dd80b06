#pragma once
// Ordering of a slab panel's outline pieces.

#include "core/value.hpp"

namespace structifc::Grid {

/// The panel's grid nodes in outline order; each item holds x, y and at index 2 its
/// vertical offset. Throws naming the break when the outline does not close.
Value sortGrids(const Value& cords);

/// The outline pieces of a curved-outline panel chained in outline order, pieces reversed
/// where needed. Throws naming the break when the outline does not close.
Value sortCords(const Value& cords);

}  // namespace structifc::Grid
