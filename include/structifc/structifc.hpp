#pragma once
// structifc, the library: a structural building model (the JSON model) in, an IFC4 file
// out; the file checked, described, taken off and compared.
//
//   structifc::Model model = structifc::readModelFile("tower.json");
//   structifc::ExportResult result = structifc::buildExport(model, {.jobs = 0});
//   if (structifc::ifc::validate(*result.file).empty()) result.file->write(out);
//
// Failures are exceptions derived from structifc::Error (errors.hpp).

#include "structifc/diff.hpp"
#include "structifc/errors.hpp"
#include "structifc/export.hpp"
#include "structifc/ifc.hpp"
#include "structifc/model.hpp"
#include "structifc/takeoff.hpp"
#include "structifc/version.hpp"
