#pragma once
// The public API of the structifc library.

#include "core/errors.hpp"
#include "core/messages.hpp"
#include "core/value.hpp"
#include "geometry/topology.hpp"
#include "geometry/vector.hpp"
#include "ifc/builders.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"
#include "ifc/guid.hpp"
#include "ifc/material.hpp"
#include "ifc/project_setup.hpp"
#include "ifc/validate.hpp"
#include "sections/beam_test.hpp"
#include "sections/grid.hpp"
#include "sections/sect.hpp"
#include "sections/section_helpers.hpp"
