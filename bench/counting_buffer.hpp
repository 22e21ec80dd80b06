#pragma once
// A stream buffer that takes bytes and drops them, counting them: the writer's output size
// and speed without the file system.

#include <cstddef>
#include <streambuf>

namespace structifc::bench {

class CountingBuffer : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) ++bytes;
    return c;
  }
};

}  // namespace structifc::bench
