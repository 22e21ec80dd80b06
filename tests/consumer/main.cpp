// Exports a model through the installed public header, then reads the file back and
// validates it: app MODEL.json OUT.ifc
#include <cstdio>
#include <iostream>
#include <structifc/structifc.hpp>

// Exits with 0 only when the file read back has no problems, 2 on a wrong argument count and 1 on
// the failures handled below.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: app MODEL.json OUT.ifc\n";
    return 2;
  }
  try {
    const structifc::Model model = structifc::readModelFile(argv[1]);
    const structifc::ExportResult result = structifc::buildExport(model, {.jobs = 2});
    // Failed members are counted in the result, not thrown, so they must be checked here, before
    // an output file is created.
    if (result.failureCount() != 0) {
      std::cerr << result.failureCount() << " members failed\n";
      return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
      std::perror(argv[2]);
      return 1;
    }
    result.file->write(out);
    // Closing flushes the buffer, so a full disk may first show here. It must also come before
    // read_file opens the same path.
    if (std::fclose(out) != 0) return 1;

    const auto problems = structifc::ifc::validate(structifc::ifc::File::read_file(argv[2]));
    for (const auto& p : problems) std::cerr << p << "\n";
    std::cout << "structifc " << structifc::kVersion << ": " << result.file->size() << " entities, "
              << problems.size() << " problems\n";
    return problems.empty() ? 0 : 1;
  } catch (const structifc::Error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
