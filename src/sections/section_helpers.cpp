#include "sections/section_helpers.hpp"

#include <cmath>
#include <numbers>

#include "core/errors.hpp"
#include "core/fields.hpp"

namespace structifc {

namespace {

std::string joined(const std::vector<std::string>& paras) {
  std::string s;
  for (std::size_t i = 0; i < paras.size(); ++i) s += (i ? "," : "") + paras[i];
  return s;
}

double field(const std::vector<std::string>& paras, std::size_t i) {
  // The joined section only names the field in a message: made when there is one to send.
  if (i < paras.size()) {
    try {
      return parseNumber(paras[i]);
    } catch (const ValueError&) {
    }
  }
  return sectionField(paras, i, joined(paras));
}

}  // namespace

bool IsTaper(double kind) {
  return (kind >= 21 && kind <= 23) || kind == 30 || kind == 50 || kind == 51;
}

double getHeightOfSect(double kind, const std::vector<std::string>& paras) {
  // Only the fields a code uses are read, so a round section needs no third field.
  if (kind == 3 || kind == 8 || kind == 12 || kind == 103 || kind == 104 || kind == 105)
    return field(paras, 1);
  if (kind == 4) {
    const double r = field(paras, 1), n = field(paras, 2);
    if (n == 0.0)
      throw ZeroDivisionError("section \"" + joined(paras) + "\": field 2 (number of sides) is 0");
    return r * std::cos(std::numbers::pi / n);
  }
  if (kind == 22) return field(paras, 3);
  return field(paras, 2);
}

Vector reviseDirection(const Vector& v, double kind, const std::vector<std::string>& paras) {
  double h1 = 0.0, h2 = 0.0;
  if (kind == 21 || kind == 23) {
    h1 = field(paras, 2);
    h2 = field(paras, 3);
  } else if (kind == 22) {
    h1 = field(paras, 3);
    h2 = field(paras, 4);
  }
  return v + Vector(0, 0, h1 * 0.5 - h2 * 0.5);
}

}  // namespace structifc
