/*
 * Implements the out-of-line half of a tagged value: creating and freeing the shared text and list
 * bodies, checked access, equality, and conversion between numbers and text. A constructor stores
 * a heap body's address in the same bits that otherwise hold a number, and the inline reference
 * counting calls back into destroy() when the last holder lets go. Wrong kinds, bad indexes and
 * unreadable numbers are thrown, with messages that quote the offending value or index. A finite
 * real written by formatReal is read back by parseNumber to the same double.
 */
#include "core/value.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors.hpp"

namespace structifc {

const char* kindName(Value::Kind k) {
  switch (k) {
    case Value::Kind::None: return "None";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Int: return "integer";
    case Value::Kind::Real: return "real";
    case Value::Kind::Text: return "text";
    case Value::Kind::List: return "list";
  }
  return "?";
}

// The new body starts with a count of 1, which already stands for this value, so share() must not
// be called here.
Value::Value(std::string s)
    : bits_(reinterpret_cast<std::uint64_t>(new detail::TextRep(std::move(s)))),
      kind_(Kind::Text) {}

Value::Value(std::string_view s) : Value(std::string(s)) {}

Value::Value(List l)
    : bits_(reinterpret_cast<std::uint64_t>(new detail::ListRep(std::move(l)))),
      kind_(Kind::List) {}

// Runs only after release() has taken the count to zero. The bodies have no virtual destructor, so
// each must be deleted through its own type. Deleting a list destroys its elements, which release
// their own bodies in turn.
void Value::destroy() noexcept {
  if (kind_ == Kind::Text)
    delete textRep();
  else
    delete listRep();
}

void Value::wrongKind(const char* wanted) const {
  // For example, as_int() on the text 300 gives "expected an integer, got text 300".
  throw TypeError(std::string("expected ") + wanted + ", got " + kindName(kind()) + " " +
                  text(*this));
}

std::size_t Value::size() const {
  return as_list().size();
}

const Value& Value::operator[](std::size_t i) const {
  const List& l = as_list();
  if (i >= l.size())
    throw IndexError("index " + std::to_string(i) + " out of range for a list of " +
                     std::to_string(l.size()));
  return l[i];
}

bool operator==(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    // Integers are compared as integers because doubles merge neighbours above 2^53:
    // 9007199254740992 and 9007199254740993 would come out equal.
    if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
    return a.as_real() == b.as_real();
  }
  // A bool is not a number here, so true and 1 are unequal.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::None: return true;
    case Value::Kind::Bool: return a.as_bool() == b.as_bool();
    case Value::Kind::Text: return a.as_text() == b.as_text();
    // Elements are compared through this same operator, so [1] equals [1.0].
    case Value::Kind::List: return a.as_list() == b.as_list();
    case Value::Kind::Int:
    case Value::Kind::Real: break;  // compared above
  }
  return false;
}

const Value& at(const Record& record, std::size_t index) {
  if (index >= record.size())
    throw IndexError("field " + std::to_string(index) + " missing: the record has " +
                     std::to_string(record.size()) + " fields");
  return record[index];
}

std::string formatReal(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Shortest round-trip digits, then laid out with fixed notation for decimal exponents
  // in [-4, 16) and exponent notation (at least two exponent digits) otherwise.
  char buf[64];
  // The longest result takes 24 characters (sign, 17 digits, point, "e-308"), so the buffer cannot
  // run out and the error code can be ignored.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  (void)ec;
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  bool negative = false;
  if (sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits += c;
  // atoi takes the sign and leading zeros of the exponent: 6000.0 is written "6e+03" and gives 3.
  const int exp10 = std::atoi(std::string(sci.substr(epos + 1)).c_str());
  std::string out = negative ? "-" : "";
  if (exp10 >= -5 + 1 && exp10 < 16) {
    if (exp10 >= 0) {
      const std::size_t intDigits = static_cast<std::size_t>(exp10) + 1;
      if (digits.size() <= intDigits) {
        // 6000.0 has digits "6" and exponent 3, so 4 integer digits: three zeros are added, then
        // ".0".
        out += digits + std::string(intDigits - digits.size(), '0') + ".0";
      } else {
        // 1234.5 has digits "12345" and exponent 3: the point goes after the fourth digit.
        out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
      }
    } else {
      // 0.05 has digits "5" and exponent -2, so one zero stands between the point and the digits.
      out += "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char ebuf[16];
  std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
  return out + ebuf;
}

std::string text(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::None: return "None";
    case Value::Kind::Bool: return v.as_bool() ? "True" : "False";
    case Value::Kind::Int: return std::to_string(v.as_int());
    case Value::Kind::Real: return formatReal(v.as_real());
    case Value::Kind::Text: return v.as_text();
    case Value::Kind::List: {
      std::string out = "[";
      const auto& l = v.as_list();
      for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) out += ", ";
        // Text is quoted only inside a list, which keeps the text '1' apart from the integer 1.
        out += l[i].is_text() ? "'" + l[i].as_text() + "'" : text(l[i]);
      }
      return out + "]";
    }
  }
  return {};
}

double parseNumber(std::string_view s) {
  // Most numbers read are short plain integers ("300" of a section string), which convert
  // exactly below 2^53: read without the general reader, to the same double.
  if (const char* p = s.data(); !s.empty()) {
    const char* const end = p + s.size();
    const bool negative = *p == '-';
    if (negative) ++p;
    constexpr std::ptrdiff_t kExactDigits = 15;
    // Fifteen digits stay below 2^53 and cannot overflow the integer. A lone "-" has no digits
    // left and falls through to the general reader, which rejects it.
    if (p != end && end - p <= kExactDigits) {
      std::int64_t n = 0;
      const char* q = p;
      // The unsigned cast makes characters below '0' wrap to large values, so one comparison
      // checks both bounds.
      for (; q != end && static_cast<unsigned char>(*q - '0') < 10; ++q) n = n * 10 + (*q - '0');
      if (q == end) {
        const double d = static_cast<double>(n);
        // Negating the double rather than the integer keeps the sign of "-0".
        return negative ? -d : d;
      }
    }
  }
  const std::string_view original = s;
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  // One optional sign; from_chars takes '-' itself but not '+'.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // Without this, "+-5" would lose its plus and be read as -5; emptying the view makes the check
    // below throw.
    if (!s.empty() && s.front() == '-') s = {};
  }
  double d = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (s.empty() || ec == std::errc::invalid_argument || ptr != s.data() + s.size() ||
      s.front() == '+')
    throw ValueError("\"" + std::string(original) + "\" is not a number");
  // This error covers numbers both too large and too small, and leaves d unset. strtod tells them
  // apart: "1e999" becomes infinity and throws, "1e-999" becomes 0.
  if (ec == std::errc::result_out_of_range) {
    // An underflow reads as zero (or the nearest subnormal), as a float parse does.
    d = std::strtod(std::string(s).c_str(), nullptr);
    if (std::abs(d) >= 1.0)
      throw ValueError("\"" + std::string(original) + "\" is not a finite number");
  }
  // from_chars accepts the words "inf" and "nan", so they are turned away here.
  if (!std::isfinite(d))
    throw ValueError("\"" + std::string(original) + "\" is not a finite number");
  return d;
}

double toNumber(const Value& v) {
  if (v.is_number()) return v.as_real();
  if (v.is_text()) return parseNumber(v.as_text());
  throw TypeError("expected a number, got " + std::string(kindName(v.kind())) + " " + text(v));
}

}  // namespace structifc
