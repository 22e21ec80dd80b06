#include "export/number_list.hpp"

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

}  // namespace structifc
