#pragma once
// The export of a model: buildExport with its ExportSettings and ExportResult, and the
// report of an export (ExportSummary, collect, summaryJson: what `structifc export
// --report` writes).

#include "export/exporter.hpp"
#include "export/summary.hpp"
