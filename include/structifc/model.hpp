#pragma once
// The building model: structifc::Model, read from the JSON model by readModel (text) or
// readModelFile (a path).

#include "export/model.hpp"
#include "export/model_reader.hpp"
