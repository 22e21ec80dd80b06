#pragma once
// Quantity take-off of an IFC4 file: element counts, volumes, areas and weights summed from
// the base quantity sets the file carries, grouped by storey, material, entity type or
// section. Only what the file states is used, so it works on files written by any tool.

#include <cstddef>
#include <string>
#include <vector>

#include "ifc/file.hpp"

namespace structifc {

enum class TakeoffKey { Storey, Material, Type, Section };

/// The key's option word: "storey", "material", "type", "section".
const char* takeoffKeyName(TakeoffKey key);
/// The key of an option word; ValueError naming the word for any other.
TakeoffKey parseTakeoffKey(const std::string& word);

struct TakeoffTotals {
  std::size_t elements = 0;
  double volume = 0.0;      // m3: NetVolume, else GrossVolume
  double area = 0.0;        // m2: NetArea/GrossArea of slabs, NetSideArea/GrossSideArea of walls
  double weight = 0.0;      // t: NetWeight, else GrossWeight
  std::size_t weighed = 0;  // elements that had a weight
};

struct TakeoffRow {
  std::vector<std::string> group;  // one value per key, in the keys' order
  TakeoffTotals totals;
};

struct Takeoff {
  std::vector<TakeoffKey> keys;
  std::vector<TakeoffRow> rows;  // storeys by elevation, other keys alphabetically
  TakeoffTotals total;
  std::string lengthUnit;  // the project's length unit: "mm", "m", or its name
};

/// The take-off of every element of `file` (openings, virtual elements and assemblies with
/// parts are not counted; an assembly's parts are, in the assembly's storey). One pass over
/// the relations: linear in the file's size.
Takeoff takeOff(const ifc::File& file, const std::vector<TakeoffKey>& keys);

}  // namespace structifc
