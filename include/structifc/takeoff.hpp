#pragma once
// The quantity take-off of an IFC4 file, grouped by storey, material, type or section.

#include "export/takeoff.hpp"
