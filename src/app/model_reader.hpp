#pragma once
// Reads the JSON building model. Every fault is reported with the JSON path of the first
// bad value: "standardFloors[0].beams[12][9]: expected a section string, got integer 5".

#include <string>
#include <string_view>

#include "app/model.hpp"
#include "core/errors.hpp"

namespace structifc {

/// A model that cannot be read; the message starts with the path of the bad value (or
/// "line L, column C" for text that is not JSON).
class ModelError : public Error {
 public:
  ModelError(std::string path, const std::string& what)
      : Error(path.empty() ? what : path + ": " + what), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Parses and checks a whole model: record lengths and field kinds of every member, the
/// references between storeys and standard floors, the keys of the wall holes. Storey
/// elevations come back resolved.
Model readModel(std::string_view json);

/// The same from a file; ModelError naming the file when it cannot be read.
Model readModelFile(const std::string& path);

}  // namespace structifc
