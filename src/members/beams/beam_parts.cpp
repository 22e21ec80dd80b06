#include "members/beams/beam_parts.hpp"

#include "core/errors.hpp"
#include "core/messages.hpp"

namespace structifc::detail {

double sectionNumber(const BeamShape& s, std::size_t i) {
  const std::string where =
      s.fields.where(s.sectionIndex, "section string") + " \"" + s.shapeValue + "\"";
  if (i >= s.paras.size()) throw IndexError(where + ": missing field " + std::to_string(i));
  try {
    return parseNumber(s.paras[i]);
  } catch (const ValueError&) {
    throw ValueError(where + ": field " + std::to_string(i) + " \"" + s.paras[i] +
                     "\" is not a number");
  }
}

void reportUndefinedSection(const BeamShape& s) {
  message("Beam_" + s.id + ", 截面类型" + text(s.kindValue) + "未定义");
}

}  // namespace structifc::detail
