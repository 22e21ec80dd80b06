#pragma once
// What the catalogue's makers share: a reader of section dimensions whose errors name the
// code and the string, and the profile entities the makers are built from. Every profile
// is centred on its origin, x along the section's first dimension.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/file.hpp"

namespace structifc::Sect {

using Point2 = std::array<double, 2>;

/// The dimension fields of one section string.
class Dims {
 public:
  Dims(const std::vector<std::string>& paras, const std::string& shapeValue);

  /// Field i as a finite positive number: IndexError when missing, ValueError when not a
  /// number or not positive; `name` says what the field is.
  double positive(std::size_t i, std::string_view name) const;
  /// Field i as a whole number from `least` to `most`.
  int whole(std::size_t i, std::string_view name, int least, int most) const;
  bool has(std::size_t i) const { return i < paras_.size(); }

  /// ValueError "section 5 "5,200,100,60": <why>" unless ok.
  void require(bool ok, const std::string& why) const;

  const std::string& name() const { return shapeValue_; }

 private:
  std::string where() const;

  const std::vector<std::string>& paras_;
  const std::string& shapeValue_;
};

/// A number in messages: 300, 12.5.
std::string num(double d);

// ---- parameterised profiles (ProfileType AREA, ProfileName `name`, Position unset)
ifc::Entity rectangle(ifc::File& f, const std::string& name, double x, double y);
ifc::Entity rectangleHollow(ifc::File& f, const std::string& name, double x, double y, double t);
/// Symmetric I: width b, depth h, web tw, flanges tf.
ifc::Entity ishape(ifc::File& f, const std::string& name, double b, double h, double tw, double tf);
ifc::Entity circle(ifc::File& f, const std::string& name, double radius);
ifc::Entity circleHollow(ifc::File& f, const std::string& name, double radius, double t);

// ---- outlines for arbitrary profiles
/// A closed 2-D polyline through the points (the first point repeated at the end).
ifc::Entity polyline(ifc::File& f, const std::vector<Point2>& points);
/// A full circle about the origin, as a 2-D curve.
ifc::Entity circleCurve(ifc::File& f, double radius);
/// The outline of a symmetric I, counter-clockwise.
std::vector<Point2> ishapeOutline(double b, double h, double tw, double tf);

ifc::Entity arbitrary(ifc::File& f, const std::string& name, ifc::Entity outer);
ifc::Entity withVoids(ifc::File& f, const std::string& name, ifc::Entity outer,
                      const std::vector<ifc::Entity>& inner);

// ---- checks shared by several codes
/// tw < b and 2 tf < h, so that the I has a web between two flanges.
void requireI(const Dims& d, double b, double h, double tw, double tf);

}  // namespace structifc::Sect
