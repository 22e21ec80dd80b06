#pragma once
// Readable names of what the types and material sets stand for: "R 300x600 C30/37",
// "I 200x400x8x13 S355", "Wall 200 C30/37".

#include <string>
#include <string_view>

#include "core/value.hpp"
#include "export/member_kind.hpp"

namespace structifc {

/// A catalogue section string ("1,300,600") as a shape letter and its sizes
/// ("R 300x600"); a string of no known code keeps its text with the commas as 'x'.
std::string sectionName(std::string_view section);

/// A size as people write it: 200 for 200.0, 12.5 as it is.
std::string plainNumber(double d);

/// The name of what an element of `kind` with `section` (walls and slabs: their
/// thickness) and material `material` is: linear members by their section, walls and
/// slabs by their kind and thickness.
std::string typeName(MemberKind kind, const Value& section, const std::string& material);

}  // namespace structifc
