#pragma once
// IFC4 files: structifc::ifc::File (read, read_file, write) and ifc::validate, the list of
// a file's problems.

#include "ifc/file.hpp"
#include "ifc/validate.hpp"
