// The yardstick of the export's speed: IFC++ building and writing the entity graph the
// export makes of a floor of straight beams, read from the same model file. By default the
// whole graph (project, bodies and axes, types, materials, styles, quantities, property
// sets, the analysis model); with --bodies-only the earlier, smaller graph of profile,
// placement, body, shape and member property set per beam. Prints "beams entities seconds"
// for the build and write, the read left out.
#include <ifcpp/writer/WriterSTEP.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "grid_model.hpp"
#include "ifcpp_graph.hpp"

int main(int argc, char** argv) {
  const bool bodiesOnly = argc == 4 && std::strcmp(argv[1], "--bodies-only") == 0;
  if (argc != 3 && !bodiesOnly) {
    std::cerr << "usage: ifcpp_beams [--bodies-only] MODEL.json OUT.ifc\n";
    return 2;
  }
  const std::string modelPath = argv[argc - 2], outPath = argv[argc - 1];
  try {
    const ifcpp_bench::GridModel model = ifcpp_bench::readGridModel(modelPath);
    const auto start = std::chrono::steady_clock::now();
    ifcpp_bench::Graph g;
    if (bodiesOnly)
      ifcpp_bench::buildBodiesGraph(model, g);
    else
      ifcpp_bench::buildFullGraph(model, g);
    std::stringstream text;
    WriterSTEP writer;
    writer.writeModelToStream(text, g.model);
    {
      std::ofstream out(outPath, std::ios::binary);
      out << text.rdbuf();
      if (!out) {
        std::cerr << "ifcpp_beams: cannot write " << outPath << "\n";
        return 2;
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu %d %.3f\n", model.beamCount(), g.entities(), seconds);
  } catch (const std::exception& e) {
    std::cerr << "ifcpp_beams: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
