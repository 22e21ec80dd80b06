#pragma once
// The profile definitions of the sections the linear members name, made once in the frame
// so that every body of one section, on any storey, sweeps the one definition.

#include <memory>

#include "export/model.hpp"
#include "ifc/file.hpp"
#include "sections/sect.hpp"

namespace structifc {

/// Makes in `file` the profiles of every distinct section of the beams, secondary beams,
/// columns and braces of the model's storeys (a section that makes none is left to its
/// members, which report it).
std::shared_ptr<const Sect::ProfileLibrary> makeSharedProfiles(ifc::File& file, const Model& model);

}  // namespace structifc
