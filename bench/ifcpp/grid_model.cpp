/*
 * Turns a JSON model into a GridModel with simdjson. The standard floors are read first, each with
 * its beams, then the storeys, which point into the finished floors vector. Conversions that fail
 * throw simdjson_error inside the one try block and leave as std::runtime_error with the path in
 * front.
 */
#include "grid_model.hpp"

#include <simdjson.h>

#include <cstdint>
#include <stdexcept>

namespace ifcpp_bench {

namespace {

// 3000 and 3000.0 in the JSON both give 3000.0; a string throws simdjson_error.
double number(const simdjson::dom::element e) {
  return e.is_double() ? double(e) : double(std::int64_t(e));
}

}  // namespace

// Counts a shared floor once per storey: two storeys on a floor of 10 beams give 20. No storey's
// floor may be null, which readGridModel ensures.
std::size_t GridModel::beamCount() const {
  std::size_t n = 0;
  for (const GridStorey& s : storeys) n += s.floor->beams.size();
  return n;
}

GridModel readGridModel(const std::string& path) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.load(path).get(root)) throw std::runtime_error("cannot read " + path);
  GridModel model;
  try {
    model.projectName = std::string(std::string_view(root["project"]["name"]));
    for (const simdjson::dom::element f : root["standardFloors"].get_array()) {
      GridFloor& floor = model.floors.emplace_back();
      floor.id = std::int64_t(f["id"]);
      floor.height = number(f["record"].get_array().at(1));
      for (const simdjson::dom::element b : f["beams"].get_array()) {
        const simdjson::dom::array r = b.get_array();
        floor.beams.push_back({.id = std::int64_t(r.at(1)),
                               .x1 = number(r.at(5)),
                               .y1 = number(r.at(6)),
                               .x2 = number(r.at(7)),
                               .y2 = number(r.at(8)),
                               .section = std::string(std::string_view(r.at(9))),
                               .material = std::int64_t(r.at(10)),
                               .sectionType = std::int64_t(r.at(11))});
      }
    }
    for (const simdjson::dom::element s : root["storeys"].get_array()) {
      const long floorId = std::int64_t(s["standardFloor"]);
      // The scan has no break, so of floors with equal ids the last one wins.
      const GridFloor* floor = nullptr;
      for (const GridFloor& f : model.floors)
        if (f.id == floorId) floor = &f;
      if (!floor)
        throw std::runtime_error("storey's standardFloor " + std::to_string(floorId) +
                                 " is not a standard floor");
      // The pointer goes into model.floors, which must not grow from here on. Moving the GridModel
      // keeps it valid; a copy would still point into the original's floors.
      model.storeys.push_back(
          {std::string(std::string_view(s["name"])), number(s["elevation"]), floor});
    }
  } catch (const simdjson::simdjson_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  return model;
}

}  // namespace ifcpp_bench
