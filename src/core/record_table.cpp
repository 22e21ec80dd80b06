/*
 * Builds the wording for number ranges and field kinds, so that the same limit reads the same
 * wherever it is quoted.
 */
#include "core/record_table.hpp"

#include <cmath>
#include <cstdio>

namespace structifc {

namespace {

// 0.0001, 360, 1e7: powers of ten from 1e5 up in their short form.
std::string bound(double v) {
  const double a = std::abs(v);
  if (a >= 1e5) {
    const double k = std::round(std::log10(a));
    // Only an exact power gets the short form: 1e7 gives k = 7 and "1e7", while 200000 rounds to k
    // = 5, fails the comparison and prints as "200000".
    if (std::pow(10.0, k) == a) return (v < 0 ? "-1e" : "1e") + std::to_string(static_cast<int>(k));
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

std::string rangeText(const FieldRange& r) {
  std::string s = r.zero ? "0, or " : "";
  if (r.whole) s += "a whole number ";
  s += (r.whole ? "from " : "") + bound(r.min) + " to " + bound(r.max);
  return s;
}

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
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new kind is left out above.
  return "";
}

}  // namespace structifc
