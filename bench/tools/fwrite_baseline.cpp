// The time to write a file's bytes from one buffer with a single fwrite: the floor an
// export's writer is measured against. Prints the seconds. With --fsync the bytes are also
// made durable before the clock stops, as the export does with its output.
//   fwrite_baseline SOURCE TARGET [--fsync]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  const bool sync = argc == 4 && std::string(argv[3]) == "--fsync";
  if (argc != 3 && !sync) {
    std::cerr << "usage: fwrite_baseline SOURCE TARGET [--fsync]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::cerr << "fwrite_baseline: cannot read " << argv[1] << "\n";
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fflush(out) != 0 || (sync && ::fsync(::fileno(out)) != 0) || std::fclose(out) != 0) {
    std::cerr << "fwrite_baseline: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << "\n";
  return 0;
}
