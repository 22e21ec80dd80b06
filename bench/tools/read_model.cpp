// Times reading a JSON model into its records against a plain read of the same file (the
// fastest of RUNS) in one process. Prints "bytes plain_s model_s members".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/huge_heap.hpp"
#include "export/model_reader.hpp"
#include "export/model_text.hpp"

namespace {

template <typename F>
double fastest(int runs, F f) {
  double best = 1e300;
  for (int k = 0; k < runs; ++k) {
    const auto t = std::chrono::steady_clock::now();
    f();
    best =
        std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: read_model MODEL.json [RUNS]\n";
    return 2;
  }
  // As the command does at its start.
  structifc::adviseHugeHeap();
  const std::string path = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::size_t bytes = 0, members = 0;
  const double plain = fastest(runs, [&] {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    bytes = 0;
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
      bytes += static_cast<std::size_t>(in.gcount());
  });
  // One read into fresh memory, as an export's: a second read in the same process would
  // reuse the pages the first freed, which no export does. Run the program again for more.
  const auto t = std::chrono::steady_clock::now();
  const structifc::Model m = structifc::readModelFile(path);
  const double model = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  for (const auto& f : m.standardFloors) members += f.memberCount();
  std::printf("%zu %.6f %.6f %zu\n", bytes, plain, model, members);
  return 0;
}
