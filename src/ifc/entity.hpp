#pragma once
// A cheap handle to one entity instance of a File: the file and the instance's position.
// Copying a handle never copies the entity; setting through any copy changes the file.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace structifc::ifc {

class File;
class Attr;

class Entity {
 public:
  Entity() = default;
  Entity(File* file, std::uint32_t index) : file_(file), index_(index) {}

  explicit operator bool() const { return file_ != nullptr; }

  /// The instance name written as #id.
  std::uint32_t id() const;
  /// The entity type as the schema writes it: "IfcBeam".
  std::string_view type() const;
  /// True when the entity is of `type` or one of its subtypes.
  bool is_a(std::string_view type) const;

  /// Reads / replaces an attribute by its IFC4 name; SchemaError for a name the entity
  /// does not have or a value of the wrong type.
  Attr get(std::string_view attribute) const;
  void set(std::string_view attribute, const Attr& value) const;
  /// Positional forms, 0-based over every explicit attribute (inherited first).
  Attr get(std::size_t position) const;
  void set(std::size_t position, const Attr& value) const;
  std::size_t attribute_count() const;

  File& file() const { return *file_; }
  std::uint32_t index() const { return index_; }

  friend bool operator==(const Entity& a, const Entity& b) {
    return a.file_ == b.file_ && a.index_ == b.index_;
  }

 private:
  File* file_ = nullptr;
  std::uint32_t index_ = 0;
};

}  // namespace structifc::ifc
