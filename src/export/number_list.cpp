#include "export/number_list.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/errors.hpp"
#include "core/value.hpp"

namespace structifc {

std::vector<double> parseNumberList(std::string_view list) {
  std::vector<double> out;
  if (list.empty()) return out;
  const std::string_view body = list.substr(0, list.size() - 1);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = body.find(',', start);
    const std::string_view piece = body.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    try {
      out.push_back(parseNumber(piece));
    } catch (const ValueError&) {
      throw ValueError("number list \"" + std::string(list) + "\": \"" + std::string(piece) +
                       "\" is not a number");
    }
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

bool plainDigitPieces(std::string_view body) {
  if (body.empty() || body.size() > 300 || body.front() == ',' || body.back() == ',') return false;
  // Eight bytes at a time, each flagged in its top bit, without carries between bytes; the
  // last eight overlap the ones before, or, in a short body, bytes beyond it read as digits.
  constexpr std::uint64_t kOnes = 0x0101010101010101, kTops = kOnes * 0x80, kLows = kOnes * 0x7f;
  const auto plain = [&](std::uint64_t word, std::uint64_t commaBefore) {
    const std::uint64_t digits = (word + kOnes * 0x50) & ~(word + kOnes * 0x46) & kTops;
    const std::uint64_t c = word ^ (kOnes * ',');
    const std::uint64_t commas = ~(((c & kLows) + kLows) | c | kLows);
    return !(word & kTops) && (digits | commas) == kTops &&
           !(commas & ((commas << 8) | commaBefore));
  };
  const std::size_t size = body.size();
  if (size < 8) {
    std::uint64_t word = kOnes * '0';
    for (std::size_t k = 0; k < size; ++k)
      word = (word & ~(std::uint64_t{0xff} << (8 * k))) |
             std::uint64_t{static_cast<unsigned char>(body[k])} << (8 * k);
    return plain(word, 0);
  }
  for (std::size_t i = 0;; i += 8) {
    const std::size_t at = std::min(i, size - 8);
    std::uint64_t word;
    std::memcpy(&word, body.data() + at, 8);
    // The top bit of the first byte: the byte before this eight was a comma.
    const std::uint64_t commaBefore = at > 0 && body[at - 1] == ',' ? 0x80 : 0;
    if (!plain(word, commaBefore)) return false;
    if (at == size - 8) return true;
  }
}

}  // namespace structifc
