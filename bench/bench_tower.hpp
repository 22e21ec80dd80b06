#pragma once
// The synthetic tower the export benchmarks run on, made once in memory: STRUCTIFC_BENCH_STOREYS
// storeys (default 10).

#include <cstdlib>
#include <sstream>

#include "export/model_reader.hpp"
#include "export/synth.hpp"

namespace structifc {

inline int benchStoreys() {
  const char* s = std::getenv("STRUCTIFC_BENCH_STOREYS");
  return s && std::atoi(s) > 0 ? std::atoi(s) : 10;
}

inline const Model& benchTower() {
  static const Model model = [] {
    SynthOptions o;
    o.storeys = benchStoreys();
    std::ostringstream json;
    writeModelJson(json, synthModel(o));
    return readModel(json.str());
  }();
  return model;
}

}  // namespace structifc
