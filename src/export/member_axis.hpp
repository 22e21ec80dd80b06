#pragma once
// 'Axis' representations of linear members and walls (a polyline from end to end, a
// trimmed circle for arc members) in the 'Axis' sub-context, and the elements' Tag.

#include <map>
#include <string>
#include <vector>

#include "export/body_shape.hpp"
#include "export/storey_build.hpp"
#include "ifc/file.hpp"

namespace structifc {

/// Creates the 'Axis' sub-context (GRAPH_VIEW) of the file's Model context.
ifc::Entity addAxisContext(ifc::File& file);

/// Adds the axes of one storey's elements, sharing the points and directions it makes.
class AxisWriter {
 public:
  AxisWriter(ifc::File& file, ifc::Entity context);
  /// The axis of `e` (beams, secondary beams, columns, braces and walls) from its body,
  /// added to its shape's representations; nothing where its body gives none.
  void add(const BuiltElement& e, const BodyShape* body);

 private:
  ifc::Entity point(const Point3& p);
  ifc::Entity direction(const Point3& p);

  ifc::File& file_;
  ifc::Entity context_;
  std::map<Point3, ifc::Entity> points_, directions_;
  std::vector<ifc::Entity> reps_;  // a shape's representations, the axis added
};

/// The elements' Tag: their member identifier. Where each entity type keeps it is found
/// once per type.
class TagWriter {
 public:
  void set(const BuiltElement& e);

 private:
  static constexpr int kUnknown = -2;
  std::vector<int> tagAt_;  // by the entity type's index; -1 where it takes none
  std::string other_;       // the text of an identifier of another kind
};

}  // namespace structifc
