#pragma once
// The 22 characters of one GlobalId held in place: a build draws hundreds of thousands of
// ids, and a std::string of 22 characters is a heap block apiece.

#include <string>
#include <string_view>

namespace structifc {

class GuidText {
 public:
  static constexpr std::size_t kSize = 22;

  std::string_view view() const { return {chars_, kSize}; }
  operator std::string_view() const { return view(); }          // NOLINT: an id reads as its text
  operator std::string() const { return std::string(view()); }  // NOLINT
  char* data() { return chars_; }
  std::size_t size() const { return kSize; }

  friend bool operator==(const GuidText& a, std::string_view b) { return a.view() == b; }

 private:
  char chars_[kSize];
};

}  // namespace structifc
