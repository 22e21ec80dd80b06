#pragma once
// Reads the JSON building model. Every fault is reported with the JSON path of the bad value
// and the name of its field: "standardFloors[0].beams[12][9] (sectionString): expected a
// section string such as \"1,300,600\", got integer 5". The reader goes on past a bad value,
// so that one message lists every fault (up to kMaxModelProblems).

#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "export/model.hpp"

namespace structifc {

inline constexpr std::size_t kMaxModelProblems = 50;

struct ModelProblem {
  std::string path;  // empty for the whole text
  std::string what;
};

/// A model that cannot be read. what() is one line per problem ("path: what"), then
/// "and N more" when there were more than kMaxModelProblems.
class ModelError : public Error {
 public:
  ModelError(std::string path, const std::string& what);
  ModelError(std::vector<ModelProblem> problems, std::size_t more);

  /// The path of the first problem.
  const std::string& path() const { return problems_.front().path; }
  const std::vector<ModelProblem>& problems() const { return problems_; }
  /// Problems found beyond those listed.
  std::size_t more() const { return more_; }

 private:
  std::vector<ModelProblem> problems_;
  std::size_t more_ = 0;
};

/// Parses and checks a whole model: record lengths and field kinds of every member (records
/// written positionally or with the field names of their table), the materials table, the
/// references between storeys and standard floors, the keys of the wall holes. Storey
/// elevations come back resolved, named records as their positional form.
Model readModel(std::string_view json);

/// The same from a file; ModelError naming the file when it cannot be read.
Model readModelFile(const std::string& path);

}  // namespace structifc
