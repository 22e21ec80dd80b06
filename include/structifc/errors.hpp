#pragma once
// The library's exceptions: structifc::Error and its kinds (ValueError, IndexError,
// TypeError, ZeroDivisionError, GeometryError, SchemaError), each with a message naming
// the member, the field and the value.

#include "core/errors.hpp"
