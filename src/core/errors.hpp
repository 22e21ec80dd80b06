#pragma once
// The one error root of the library. Nothing is caught inside the library; every
// failure reaches the caller as one of these, with a message that says what and where.

#include <stdexcept>
#include <string>

namespace structifc {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
};

/// A record or sequence too short for the index read.
class IndexError : public Error {
 public:
  using Error::Error;
};

/// Text that is not a number, or a number that is not usable (NaN, infinity).
class ValueError : public Error {
 public:
  using Error::Error;
};

/// A field of the wrong kind (text where a number is expected, ...).
class TypeError : public Error {
 public:
  using Error::Error;
};

/// An exact zero divisor in a division the geometry cannot do without.
class ZeroDivisionError : public Error {
 public:
  using Error::Error;
};

/// A zero vector normalised, or geometry that cannot be built.
class GeometryError : public Error {
 public:
  using Error::Error;
};

/// An unknown entity or attribute, or a value of the wrong IFC type.
class SchemaError : public Error {
 public:
  using Error::Error;
};

}  // namespace structifc
