#include "core/record_table.hpp"

namespace structifc {

std::string_view expectedText(FieldKind kind) {
  switch (kind) {
    case FieldKind::Number: return "expected a number";
    case FieldKind::Identifier: return "expected an identifier (a number or text)";
    case FieldKind::Text: return "expected text";
    case FieldKind::SectionString: return "expected a section string such as \"1,300,600\"";
    case FieldKind::NumberList: return "expected a number list such as \"0,6000,6000,0,\"";
    case FieldKind::GridIds: return "expected grid identifiers (text or a list of texts)";
    case FieldKind::Any: return "";
  }
  return "";
}

}  // namespace structifc
