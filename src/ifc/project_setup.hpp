#pragma once
// The minimal valid frame of a new file: owner history (person, organisation,
// application), a "Model" context with a "Body" sub-context, the project with its units,
// and the shared config entities.

#include <optional>
#include <string>

#include "ifc/file.hpp"
#include "structifc/version.hpp"

namespace structifc::ifc {

struct ProjectSetup {
  std::string projectName = "Project";
  std::string lengthUnit = "mm";  // "mm" or "m"
  std::string application = "structifc";
  std::string version{kVersion};
  std::string person = "structifc";
  std::string organisation = "structifc";
  std::optional<long> creationDate;  // seconds since the epoch (0 is one); none: now
};

struct ProjectEntities {
  Entity ownerHistory;
  Entity context;      // IfcGeometricRepresentationContext "Model"
  Entity bodyContext;  // IfcGeometricRepresentationSubContext "Body"
  Entity project;
};

/// Creates the frame in an empty file (it must be the first thing created, so that the
/// owner history and the context are the first of their types).
ProjectEntities setupProject(File& file, const ProjectSetup& setup = {});

}  // namespace structifc::ifc
