#pragma once
// Names from the model written as IFC labels, which hold at most 255 characters: a longer
// one is shortened to fit, and the whole text kept beside it as a property.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace structifc {

inline constexpr std::size_t kLabelCharacters = 255;  // IfcLabel, IfcIdentifier

/// Characters (code points) of UTF-8 text, which is what a label's width counts.
std::size_t characterCount(std::string_view utf8);

/// The label `utf8` is written as when longer than a label holds: its first 254 characters
/// and "…" (cut between characters, never inside one), so that a reader sees it was cut.
/// nullopt when it fits as it is.
std::optional<std::string> shortenedLabel(std::string_view utf8);

}  // namespace structifc
