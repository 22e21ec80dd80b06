#pragma once
// The building model: structifc::Model, read from the JSON model by readModel (text) or
// readModelFile (a path).

#include "app/model.hpp"
#include "app/model_reader.hpp"
