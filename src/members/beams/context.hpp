#pragma once
// Puts the member in front of an error raised below a member operation, keeping its type.

#include <string>

namespace structifc::detail {

/// Call inside a catch block: rethrows the current structifc::Error as the same type with
/// "label: " in front, unless its message already starts with the label.
[[noreturn]] void rethrowIn(const std::string& label);

}  // namespace structifc::detail
