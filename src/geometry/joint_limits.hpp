#pragma once
// How far the joint adjustments trust a joint: the limits shared by beams and walls.

namespace structifc {

/// An end adjusted onto the far face of a member meeting it moves about half that member's
/// width when they meet square and 1/sin(angle) as far when they meet obliquely; members
/// folding back onto each other (a fraction of a degree apart) would run on for tens of
/// metres. An end that would move more than this many times the wider member's width is left
/// at its joint, with a message (about 6 degrees between two members of one width).
inline constexpr int kMaxEndMoveWidths = 10;

/// Members naming one joint have their ends there: ends of one joint identifier farther
/// apart than this (in model units, millimetres) are two places given one name, and the
/// members at the far one fail instead of being adjusted against members across the floor.
inline constexpr double kJointPositionTol = 1000.0;

}  // namespace structifc
