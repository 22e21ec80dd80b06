#pragma once
// The one error root of the library. Nothing is caught inside the library; every
// failure reaches the caller as one of these, with a message that says what and where.

#include <stdexcept>
#include <string>
#include <vector>

namespace structifc {

/// The message is the innermost detail; each level that knows more (the member, the storey)
/// puts its label in front once with within(), and what() formats the chain once:
/// "F1: beam 7: field 5 (x1): expected a number, got text \"abc\"".
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what), full_(what) {}

  const char* what() const noexcept override { return full_.c_str(); }
  /// The message without the labels in front of it.
  const char* detail() const noexcept { return std::runtime_error::what(); }
  /// The labels, outermost first.
  const std::vector<std::string>& context() const noexcept { return context_; }

  /// Puts `label` in front, unless it already stands there (a level that repeats what the
  /// level below it said). Rethrow with `throw;` to keep the error's type.
  Error& within(const std::string& label);

 private:
  std::vector<std::string> context_;
  std::string full_;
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
