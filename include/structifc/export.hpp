#pragma once
// The export of a model: buildExport with its ExportSettings and ExportResult, and the
// report of an export (ExportSummary, collect, summaryJson: what `structifc export
// --report` writes).

#include "app/exporter.hpp"
#include "app/summary.hpp"
