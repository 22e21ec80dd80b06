#pragma once
// The description of one positional record kind: what each field is called, what it holds,
// in which unit and with which sign. The model reader, the member operations, the messages,
// the reference and the JSON Schema all read the fields through these tables.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/measure.hpp"

namespace structifc {

enum class FieldKind {
  Number,         // integer or real
  Identifier,     // number or text (member, joint, grid and material identifiers)
  Text,           // any text
  SectionString,  // "1,300,600": the section type code, then the dimensions
  NumberList,     // "0,6000,6000,0," (or empty)
  GridIds,        // text or a list of texts
  Any,            // anything; not read
};

/// What the named form of a record puts into a field that it leaves out.
enum class FieldDefault {
  Required,  // must be given
  Null,      // null (fields that are not read, optional trailing fields)
  Zero,      // the integer 0
  One,       // the integer 1
  EmptyText  // ""
};

/// The numbers a field takes: [min, max], whole numbers only where `whole`, and 0 besides
/// where `zero` (a code of its own, such as "0: the whole edge"). Beyond these a number
/// means nothing a reader could mesh or a quantity could hold.
struct FieldRange {
  double min = 0.0;
  double max = 0.0;
  bool whole = false;
  bool zero = false;

  constexpr bool bounded() const { return min < max; }
  constexpr bool holds(double v) const {
    return (v == 0.0 && zero) || (v >= min && v <= max &&
                                  (!whole || v == static_cast<double>(static_cast<long long>(v))));
  }
};

/// Every dimension of a section string (and a slab hole's sizes are spans).
inline constexpr FieldRange kSectionDimension{kMinSize, kMaxThickness};

struct FieldSpec {
  std::size_t index;
  std::string_view name;  // `x1`, `eccentricity`, `sectionString`
  FieldKind kind;
  std::string_view unit;     // "length", "degree", "code", "" when it has none
  std::string_view meaning;  // what it is, with its sign convention
  bool read = true;          // false: kept in the record, never read
  FieldDefault fallback = FieldDefault::Required;
  FieldRange range{};  // every read number field has one; an identifier's numbers may

  /// A field that holds no number of its own.
  constexpr FieldSpec(std::size_t i, std::string_view n, FieldKind k, std::string_view u,
                      std::string_view m, bool r = true, FieldDefault d = FieldDefault::Required)
      : index(i), name(n), kind(k), unit(u), meaning(m), read(r), fallback(d) {}
  /// A number field, of `range`.
  constexpr FieldSpec(std::size_t i, std::string_view n, FieldRange g, std::string_view u,
                      std::string_view m, bool r = true, FieldDefault d = FieldDefault::Required)
      : index(i),
        name(n),
        kind(FieldKind::Number),
        unit(u),
        meaning(m),
        read(r),
        fallback(d),
        range(g) {}
  /// An identifier whose numbers keep to `range` (a material code).
  constexpr FieldSpec(std::size_t i, std::string_view n, FieldKind k, FieldRange g,
                      std::string_view u, std::string_view m, bool r = true,
                      FieldDefault d = FieldDefault::Required)
      : index(i), name(n), kind(k), unit(u), meaning(m), read(r), fallback(d), range(g) {}
};

struct RecordTable {
  std::string_view key;                // the schema's name of the kind: "beam"
  std::string_view word;               // the member in messages: "beam", "secondary beam"
  std::string_view title;              // the reference's heading: "Beam"
  std::span<const FieldSpec> fields;   // in index order, every index from 0 to the last
  std::size_t minSize;                 // fields a positional record needs
  const FieldSpec* idField = nullptr;  // the identifier that labels the record in messages
  /// Arc members: when the field `arcFlag` is below 0 the record needs `arcSize` fields.
  const FieldSpec* arcFlag = nullptr;
  std::size_t arcSize = 0;

  /// The field called `name`; a name the table lacks does not compile.
  consteval const FieldSpec& operator[](std::string_view name) const {
    for (const FieldSpec& f : fields)
      if (f.name == name) return f;
    throw "no field of this name";  // not a constant expression: reported at compile time
  }
  /// The same at run time: nullptr for an unknown name.
  const FieldSpec* find(std::string_view name) const {
    for (const FieldSpec& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
};

/// The range in messages and the reference: "-1e7 to 1e7", "a whole number from 0 to 1e6",
/// "0, or 0.0001 to 100000".
std::string rangeText(const FieldRange& r);

/// "expected a number", "expected a section string such as \"1,300,600\"", ...
std::string_view expectedText(FieldKind kind);

}  // namespace structifc
