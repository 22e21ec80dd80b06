#pragma once
// The elements two IFC4 files differ in, matched by GlobalId, and their text and JSON
// reports.

#include "export/diff_report.hpp"
#include "export/ifc_diff.hpp"
