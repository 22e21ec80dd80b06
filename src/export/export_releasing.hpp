#pragma once
// The export for a caller that is done with the model once the export is built: the
// standard floors' member records, the bulk of a model, go as soon as the last pass that
// reads them is done, so that they do not stand beside the file while it grows most.

#include "export/exporter.hpp"

namespace structifc {

/// buildExport, after which `model` keeps its names, its guid, its storeys and the number
/// of its standard floors, each of them empty. The result's elements then have no member
/// record (BuiltElement::record is null): their entities and kinds are what is left to read.
ExportResult buildExportReleasing(Model& model, const ExportSettings& settings = {});

}  // namespace structifc
