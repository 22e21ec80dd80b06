#pragma once
// How far the joint adjustments trust a joint: the limits shared by beams and walls.

#include <cstdio>
#include <numbers>
#include <string>

namespace structifc {

/// An end adjusted onto the far face of a member meeting it moves about half that member's
/// width when they meet square and 1/sin(angle) as far when they meet obliquely; members
/// folding back onto each other (a fraction of a degree apart) would run on for tens of
/// metres. An end that would move more than this many times the wider member's width is left
/// at its joint, with a message (about 6 degrees between two members of one width).
inline constexpr int kMaxEndMoveWidths = 10;

/// The message for an end left at its joint: "<member> at joint J with <other>: the <kind>s
/// meet at 0.10 degrees, the end would move 180000, more than 10 times the wider <kind>'s
/// width 300; that end is left at the joint".
inline std::string foldBackMessage(const std::string& where, const char* kind, double angle,
                                   double move, double width) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "meet at %.2f degrees, the end would move %.0f, more than %d times the wider ",
                angle * 180.0 / std::numbers::pi, move, kMaxEndMoveWidths);
  char w[40];
  std::snprintf(w, sizeof w, "%.0f", width);
  return where + ": the " + kind + "s " + numbers + kind + "'s width " + w +
         "; that end is left at the joint";
}

/// Members naming one joint have their ends there: ends of one joint identifier farther
/// apart than this (in model units, millimetres) are two places given one name, and the
/// members at the far one fail instead of being adjusted against members across the floor.
inline constexpr double kJointPositionTol = 1000.0;

}  // namespace structifc
