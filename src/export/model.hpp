#pragma once
// The building model the command reads: standard floors holding the members' positional
// records, and the storeys that repeat them up the building.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record_table.hpp"
#include "core/value.hpp"
#include "export/georeference.hpp"
#include "export/material_table.hpp"

namespace structifc {

/// One floor-slab panel with what the slab operations need beside its record.
struct SlabEntry {
  Record record;
  Value cords = Value::List{};                  // outline pieces; an empty list when absent
  std::optional<std::vector<Record>> adjBeams;  // absent: derived from the floor's beams
  std::vector<Record> props;                    // folded-slab property rows
  std::vector<Record> holes;
};

struct StandardFloor {
  Value id;
  Record record;        // index 1: storey height
  Value slabThickness;  // the floor's default slab thickness
  std::vector<Record> beams, subBeams, columns, braces, walls;
  /// Wall openings keyed by the text form of the wall identifier.
  std::map<std::string, std::vector<Record>> wallHoles;
  std::vector<SlabEntry> slabs;
  std::vector<Record> cantiSlabs;
  /// GlobalIds that named records give themselves ("guid"), as 32 hexadecimal digits, by
  /// the record's kind (its table) and position in its list.
  std::map<std::pair<const RecordTable*, std::size_t>, std::string> guids;

  double height() const;
  /// Members of every kind, holes included.
  std::size_t memberCount() const;
};

struct Storey {
  std::string name;  // as written: shortened to fit a label when the model's is longer
  std::optional<std::string> fullName;  // the model's whole name, when `name` is shortened
  std::size_t floor = 0;                // index into Model::standardFloors
  double elevation = 0.0;  // resolved: stacked on the storey below when the model omits it
};

struct Model {
  std::string name = "Project";         // shortened to fit a label, as the storeys' names
  std::optional<std::string> fullName;  // the model's whole name, when `name` is shortened
  std::string lengthUnit = "mm";        // "mm" or "m"
  /// The project's own GlobalId as 32 hexadecimal digits: the namespace of its stable ids.
  std::optional<std::string> projectGuid;
  std::vector<StandardFloor> standardFloors;
  std::vector<Storey> storeys;
  std::optional<Georeference> site;  // where the model sits on earth, when it says
  MaterialTable materials = MaterialTable::defaults();
};

}  // namespace structifc
