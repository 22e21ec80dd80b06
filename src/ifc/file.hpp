#pragma once
// One IFC4 model: owns every entity instance, checks every value against the schema,
// writes and reads ISO 10303-21 (STEP) text.
//
// Storage is flat: an entity is a small record pointing into one arena of 8-byte value
// slots (lists as runs of slots, text in one character arena, references as positions),
// so millions of entities stay compact and creating one costs a few appends.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "ifc/arg.hpp"
#include "ifc/attr.hpp"
#include "ifc/entity.hpp"

namespace structifc::ifc {

/// A STEP text that cannot be read: the message starts with "line N: ".
class StepError : public Error {
 public:
  StepError(std::size_t line, const std::string& what)
      : Error("line " + std::to_string(line) + ": " + what), line_(line) {}
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

/// The four shared entities every member operation reads (see add_config).
struct Config {
  Entity directionX;  // IfcDirection (1, 0, 0)
  Entity directionY;  // IfcDirection (0, 1, 0)
  Entity directionZ;  // IfcDirection (0, 0, 1)
  Entity placement;   // IfcAxis2Placement3D at the origin, Axis Z, RefDirection X
};

/// The HEADER section.
struct Header {
  std::vector<std::string> description{"ViewDefinition [CoordinationView]"};
  std::string implementation_level = "2;1";
  std::string name;
  std::string time_stamp;
  std::vector<std::string> author{""};
  std::vector<std::string> organization{""};
  std::string preprocessor_version = "structifc";
  std::string originating_system = "structifc";
  std::string authorization;
  std::vector<std::string> schema{"IFC4"};
};

class File {
 public:
  File();
  ~File();
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// Creates an instance of a non-abstract IFC4 entity with positional values; trailing
  /// values may be omitted (they stay unset). SchemaError for an unknown or abstract
  /// entity, too many values, or a value of the wrong type.
  Entity create(std::string_view type, std::initializer_list<Attr> values = {});
  Entity create(std::string_view type, std::span<const Attr> values);
  /// The same for a type looked up once, with values read where they lie: for the creates
  /// that run for every member.
  Entity create(const EntityType& type, std::initializer_list<Arg> values = {});
  Entity create(const EntityType& type, std::span<const Arg> values);

  /// A value of a defined type, checked: typed("IfcParameterValue", 90.0).
  Attr typed(std::string_view definedType, Attr value) const;

  /// Every instance of `type` and its subtypes, in file order. SchemaError for an unknown
  /// type name.
  std::vector<Entity> by_type(std::string_view type) const;
  /// The first instance of `type` (or a subtype) in file order; a null handle when none.
  Entity first(std::string_view type) const;
  /// The instance written as #id; a null handle when none.
  Entity by_id(std::uint32_t id) const;

  /// Number of instances; instance i (0-based, file order) is at(i).
  std::size_t size() const;
  Entity at(std::size_t index) const;

  Config& config() { return config_; }
  const Config& config() const { return config_; }
  Header& header() { return header_; }
  const Header& header() const { return header_; }

  /// A point to roll back to: rollback() removes every instance created after mark() and
  /// undoes every attribute set since then (a failed member leaves nothing behind). Marks
  /// nest; a mark taken after the point a rollback returned to is no longer valid.
  struct Mark {
    std::size_t entities = 0, slots = 0, chars = 0, overwrites = 0;
    std::uint32_t next_id = 1;
  };
  Mark mark() const;
  void rollback(const Mark& m);
  /// No mark taken so far will be rolled back to (those marks are no longer valid): the
  /// values that sets since then overwrote, kept to undo them, go. A mark taken later works
  /// as before.
  void forget_marks();

  /// A copy of the whole file (entities, header and config); handles into the copy come
  /// from the copy.
  File clone() const;
  /// Appends the instances of `part` from position `from` on, renumbered after this file's
  /// last id. `part` must be a clone of this file's first `from` instances grown on its
  /// own: its references below `from` mean this file's instances at those positions.
  /// This is how storeys built in parallel are merged in storey order.
  void append(const File& part, std::size_t from);
  /// Characters of text held (for reserve).
  std::size_t text_size() const;
  /// Room for `entities` more instances and `texts` more characters of text, so that
  /// growing by that much copies nothing (the value slots grow in chunks anyway).
  void reserve(std::size_t entities, std::size_t texts = 0);
  /// Marks an instance of a part that append_mapped adds to this file.
  static constexpr std::uint32_t kAppended = UINT32_MAX;
  /// Appends the instances of `part`, a file grown on its own, whose instance i stands for
  /// this file's instance `into[i]`, or is added (renumbered after the last id) where that is
  /// kAppended; references follow. The stand-ins (made with their type alone) are not copied.
  /// Returns where each of the part's instances now is. This is how parts built in parallel
  /// that refer to instances of this file are merged.
  std::vector<std::uint32_t> append_mapped(const File& part, std::span<const std::uint32_t> into);
  /// Appends a copy of this file's instances at positions [from, to), renumbered after the
  /// last id: references into the range point to the copies, a reference to a position
  /// listed first in a pair of `moved` to the second of that pair, any other stays. The
  /// copies of the IfcRoot instances take `globalIds` in order (22 characters each, as many
  /// as the range has instances of IfcRoot with a GlobalId; SchemaError otherwise). This is
  /// how a storey that repeats a standard floor is made from the first one built.
  void append_copy(std::size_t from, std::size_t to,
                   std::span<const std::pair<std::uint32_t, std::uint32_t>> moved,
                   std::span<const std::string> globalIds);
  /// Gives the IfcRoot instance at `position` the GlobalId `id` (22 characters; SchemaError
  /// otherwise). Unlike a set, it leaves a copy a mirror of the instance it was copied from:
  /// a GlobalId is each copy's own. Not undone by a rollback: for a finished file.
  void set_global_id(std::size_t position, std::string_view id);
  /// The same, with the GlobalIds one after another in one text of 22 characters each.
  void append_copy(std::size_t from, std::size_t to,
                   std::span<const std::pair<std::uint32_t, std::uint32_t>> moved,
                   std::string_view packedGlobalIds);

  /// Writes the whole file as ISO 10303-21 text. SchemaError for a non-finite real.
  void write(std::FILE* out) const;
  void write(std::ostream& out) const;
  std::string to_string() const;

  /// Reads ISO 10303-21 text of an IFC4 file; StepError with the line for bad syntax, an
  /// unknown entity, a value of the wrong type or a reference to a missing instance.
  /// `jobs` threads read the values of a large file (the result is the same).
  static File read(std::string_view text, unsigned jobs = 1);
  static File read_file(const std::string& path, unsigned jobs = 1);

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  Config config_;
  Header header_;
};

/// Creates the four shared entities in `file` and records them in file.config().
void add_config(File& file);

}  // namespace structifc::ifc
