#pragma once
// The part of a model file the IFC++ yardstick reads: the project's name, the storeys and
// the straight beams of their standard floors, as the model lists them.

#include <string>
#include <vector>

namespace ifcpp_bench {

struct GridBeam {
  long id = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string section;  // "1,300,600": a rectangle 300 wide, 600 deep
  long material = 0;
  long sectionType = 0;
};

struct GridFloor {
  long id = 0;
  double height = 0;  // the top of its beams above the storey's elevation
  std::vector<GridBeam> beams;
};

struct GridStorey {
  std::string name;
  double elevation = 0;
  const GridFloor* floor = nullptr;
};

struct GridModel {
  std::string projectName;
  std::vector<GridFloor> floors;
  std::vector<GridStorey> storeys;
  std::size_t beamCount() const;
};

/// Reads MODEL.json; throws std::runtime_error naming the file and the field it could not read.
GridModel readGridModel(const std::string& path);

}  // namespace ifcpp_bench
