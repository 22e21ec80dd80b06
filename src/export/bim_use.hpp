#pragma once
// What one element of a storey takes of the shared BIM resources, worked out on the
// storey's own worker: its material set (or bare material), how that set sits on it, and
// its type. Elements of a storey alike share one entry, so the merge only groups them.

#include <cstddef>
#include <optional>
#include <string>

#include "core/value.hpp"
#include "export/material_table.hpp"
#include "export/member_kind.hpp"
#include "ifc/attr.hpp"

namespace structifc {

struct BimUse {
  enum class Set { None, Profile, Layer };  // None: the element takes its material itself
  const Material* material = nullptr;
  Set set = Set::None;
  MemberKind kind = MemberKind::Beam;
  std::string name;             // the set's and the type's readable name
  std::string setKey;           // what makes the set: kind of set, name, material
  std::string usageKey;         // the set and how it sits
  std::string typeKey;          // the type's class, predefined type, object type, name and set;
                                // empty when the element's class has no type
  std::size_t element = 0;      // the storey's first element that takes it (its profile)
  double thickness = 0.0;       // layer sets
  std::optional<int> cardinal;  // profile set usages
  double offset = 0.0;          // layer set usages
  int typeClass = -1;           // into the type classes (element_types.cpp)
  std::string predefined;       // the occurrence's PredefinedType word
  ifc::Attr objectType;         // and its ObjectType
  std::string reference;        // the section (or thickness) as the record gives it
};

}  // namespace structifc
