#pragma once
// Slab records keep per-vertex values as one string of numbers separated by commas that
// ends with one terminating character: "0,6000,6000,0,".

#include <string_view>
#include <vector>

namespace structifc {

/// The numbers of a number-list string (empty for an empty string); ValueError naming the
/// string for a piece that is not a number.
std::vector<double> parseNumberList(std::string_view list);

/// Whether the part of a list before its terminating character holds only pieces of digits
/// ("0,6000,6000,0"), none empty and none longer than 300 digits: numbers whatever their
/// values, as most lists are. False says nothing; such a list is read piece by piece.
bool plainDigitPieces(std::string_view body);

}  // namespace structifc
