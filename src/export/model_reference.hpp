#pragma once
// The reference of the model format (Markdown), built from the record tables, the section
// catalogue's fields and the worked examples.

#include <string>

namespace structifc {

/// The whole of docs/model-format.md.
std::string modelReferenceMarkdown();

}  // namespace structifc
