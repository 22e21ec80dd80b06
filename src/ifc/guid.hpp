#pragma once
// GlobalIds: version-1 UUIDs in the 22-character IFC form.

#include <string>
#include <string_view>

namespace structifc {

/// A new GlobalId from a new time-based UUID.
std::string create_guid();

namespace ifc::guid {
/// 32 hexadecimal digits (dashes allowed) to the 22-character form; ValueError otherwise.
std::string compress(std::string_view hex);
/// The 22-character form back to 32 lowercase hexadecimal digits; ValueError otherwise.
std::string expand(std::string_view globalId);
}  // namespace ifc::guid

}  // namespace structifc
