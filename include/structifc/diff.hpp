#pragma once
// The elements two IFC4 files differ in, matched by GlobalId, and their text and JSON
// reports.

#include "app/diff_report.hpp"
#include "app/ifc_diff.hpp"
