/*
 * Reads the sunken region of a folded slab from two property rows and widens its outline. One row
 * gives the counts that say how to split the other's flat list of numbers into vertices, edges,
 * depth and thickness. Edges store indices into the cleaned vertex list instead of coordinates, so
 * they stay attached when offsetEdges later moves the vertices. Both public entry points add the
 * caller's label to errors raised inside them.
 */
#include "members/slabs/drop_region.hpp"

#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/measure.hpp"
#include "core/record_tables.hpp"
#include "geometry/vector.hpp"

namespace structifc {

namespace {

constexpr const char* kCountsRow = "FoldedSlab_nPt";
constexpr const char* kFieldsRow = "FoldedSlab_PosWid";

std::string pointText(const PlanPoint& p) {
  return "(" + formatReal(p.x) + ", " + formatReal(p.y) + ")";
}

/// The value of the first row called `name`.
const std::string& propertyValue(std::span<const Record> rows, const char* name) {
  constexpr const FieldSpec& nameField = tables::slabProp["name"];
  constexpr const FieldSpec& valueField = tables::slabProp["value"];
  const Value wanted(name);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Record& row = rows[r];
    // The usual row is settled here without building a Fields object and its label text.
    const bool fits = valueField.index < row.size() && row[valueField.index].is_text();
    if (fits && row[nameField.index] == wanted) return row[valueField.index].as_text();
    // A missing or non-text value matters only in the row with the wanted name, where f.text
    // reports it; if the name differs, the search goes on.
    if (!fits) {
      // Labelled only when it fails.
      const Fields f(row, tables::slabProp, "property row " + std::to_string(r));
      if (f.at(nameField) == wanted) return f.text(valueField);
    }
  }
  throw IndexError(std::string("no property row \"") + name + "\"");
}

/// The comma-separated fields of one property value, each parsed when first used.
class PropertyFields {
 public:
  PropertyFields(const char* row, const std::string& value)
      : row_(row), value_(value), fields_(splitSection(value)) {}

  std::size_t size() const { return fields_.size(); }

  /// A number within the building's extent: vertices, offsets, depths and thicknesses.
  double number(std::size_t i) const {
    // Parsing comes first, so text that is no number and a number out of range give different
    // errors.
    const double d = parsed(i);
    constexpr FieldRange kPlace{-kModelExtent, kModelExtent};
    if (!kPlace.holds(d))
      throw ValueError(where() + ": field " + std::to_string(i) + " " + fields_[i] +
                       " is out of range: expected " + rangeText(kPlace));
    return d;
  }

  double parsed(std::size_t i) const {
    if (i >= fields_.size())
      throw IndexError(where() + ": missing field " + std::to_string(i) + ", it has " +
                       std::to_string(fields_.size()));
    try {
      return parseNumber(fields_[i]);
    } catch (const ValueError&) {
      throw ValueError(where() + ": field " + std::to_string(i) + " \"" + fields_[i] +
                       "\" is not a number");
    }
  }

  /// A number that must be greater than zero.
  double positive(std::size_t i, const char* name) const {
    const double v = number(i);
    if (!positiveMeasure(v))
      throw ValueError(where() + ": field " + std::to_string(i) + " (" + name + ") " +
                       formatReal(v) + " must be positive");
    return v;
  }

  /// A count written as a number, truncated toward zero; a negative count is none.
  std::size_t count(std::size_t i, std::size_t limit) const {
    // Uses parsed, not number, because the limit is the bound that matters here. With a limit of
    // 4, 3.9 gives 3, -2 gives 0 and 5 throws. The comparison comes before the cast, since
    // converting a double too large for size_t is undefined.
    const double t = std::trunc(parsed(i));
    if (t <= 0.0) return 0;
    if (t > static_cast<double>(limit))
      throw IndexError(where() + ": field " + std::to_string(i) + " asks for " + formatReal(t) +
                       " items, more than the fields hold");
    return static_cast<std::size_t>(t);
  }

 private:
  std::string where() const { return std::string("property ") + row_ + " \"" + value_ + "\""; }

  const char* row_;
  // Refers to the text inside the property row, so the rows must outlive this object.
  const std::string& value_;
  std::vector<std::string> fields_;
};

}  // namespace

namespace {

DropRegion dropRegion(std::span<const Record> slabProps) {
  const std::string& countsValue = propertyValue(slabProps, kCountsRow);
  const PropertyFields counts(kCountsRow, countsValue);
  const PropertyFields f(kFieldsRow, propertyValue(slabProps, kFieldsRow));

  // No count can exceed the fields that would hold its items.
  const std::size_t nVert = counts.count(0, f.size() / 2);
  // An edge takes five fields, so a row of 15 fields allows at most 3 edges.
  const std::size_t nEdge = counts.count(1, f.size() / 5);

  // Walks through the fields in order. With 4 vertices and 1 edge, fields 0 to 7 are the vertices,
  // 8 to 12 the edge, 13 the drop depth and 14 the floor thickness.
  std::size_t pos = 0;
  std::vector<PlanPoint> listed;
  for (std::size_t i = 0; i < nVert; ++i, pos += 2)
    listed.push_back({f.number(pos), f.number(pos + 1)});

  DropRegion region;
  region.verts = removeDupliate(listed);
  // Fewer would make no outline at all; say so here rather than in a polyline's schema check.
  if (region.verts.size() < 3)
    throw ValueError(std::string("property ") + kCountsRow + " \"" + countsValue +
                     "\": the drop region has " + std::to_string(region.verts.size()) +
                     " distinct vertices, it needs at least 3");
  // The position advances for edges that are left out too; otherwise the depth and thickness would
  // be read from the wrong fields.
  for (std::size_t e = 0; e < nEdge; ++e, pos += 5) {
    const PlanPoint a{f.number(pos), f.number(pos + 1)};
    const PlanPoint b{f.number(pos + 2), f.number(pos + 3)};
    const double offset = f.number(pos + 4);
    const std::ptrdiff_t i1 = findIndex(a, region.verts);
    const std::ptrdiff_t i2 = findIndex(b, region.verts);
    if (i1 > -1 && i2 > -1 && i1 != i2)
      region.edges.push_back({static_cast<std::size_t>(i1), static_cast<std::size_t>(i2), offset});
  }
  // A drop of no depth would be a pocket of no depth: no solid at all.
  region.z_diff = f.positive(pos, "drop depth");
  region.tk_fd = f.number(pos + 1);
  return region;
}

// Declared ahead because offsetEdges calls it before its definition.
void offsetEachEdge(const std::vector<DropEdge>& edges, std::vector<PlanPoint>& verts);

}  // namespace

DropRegion readDropRegion(std::span<const Record> slabProps, std::string_view label) {
  try {
    return dropRegion(slabProps);
  } catch (Error& e) {
    e.within(std::string(label));
    // A bare throw passes on the same error object, so callers still see its own type, now with
    // the label.
    throw;
  }
}

std::vector<PlanPoint> removeDupliate(const std::vector<PlanPoint>& verts) {
  // Squared plan distance below which two listed vertices are one (1 model unit).
  constexpr double kSameVertexSq = 1.0;
  std::vector<PlanPoint> kept;
  for (std::size_t i = 0; i < verts.size(); ++i) {
    bool dropped = false;
    // Compares with all earlier listed vertices, not just the kept ones. For points at x = 0, 0.8
    // and 1.6 on one line, the second is dropped for the first and the third for the second,
    // though it lies 1.6 from the first. A distance of exactly 1 keeps both.
    for (std::size_t j = 0; j < i && !dropped; ++j) {
      const double dx = verts[i].x - verts[j].x;
      const double dy = verts[i].y - verts[j].y;
      dropped = dx * dx + dy * dy < kSameVertexSq;
    }
    if (!dropped) kept.push_back(verts[i]);
  }
  return kept;
}

std::ptrdiff_t findIndex(const PlanPoint& p, const std::vector<PlanPoint>& verts) {
  for (std::size_t i = 0; i < verts.size(); ++i)
    if (verts[i] == p) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

std::optional<PlanPoint> getPoint(const PlanPoint& p, const DropEdge& edge,
                                  const std::vector<DropEdge>& edges,
                                  const std::vector<PlanPoint>& verts) {
  for (const DropEdge& e : edges) {
    // Skips by value, so an identical copy of the edge is passed over as well and cannot serve as
    // its own neighbour.
    if (e == edge) continue;
    // Exact comparison works in offsetEachEdge because p is copied from the same vertex list.
    if (verts.at(e.i1) == p) return verts.at(e.i2);
    if (verts.at(e.i2) == p) return verts.at(e.i1);
  }
  return std::nullopt;
}

std::vector<PlanPoint>& offsetEdges(const std::vector<DropEdge>& edges,
                                    std::vector<PlanPoint>& verts, std::string_view label) {
  try {
    offsetEachEdge(edges, verts);
  } catch (Error& e) {
    e.within(std::string(label));
    throw;
  }
  return verts;
}

namespace {

void offsetEachEdge(const std::vector<DropEdge>& edges, std::vector<PlanPoint>& verts) {
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const DropEdge& edge = edges[k];
    // Edges skipped here stay where they are but still serve as neighbours for the others.
    if (!(edge.offset > 0)) continue;
    // Copies, not references: the vertices are overwritten at the end of this pass, and earlier
    // passes may already have moved them.
    const PlanPoint p1 = verts.at(edge.i1);
    const PlanPoint p2 = verts.at(edge.i2);

    const auto where = [&] {
      return "folded slab edge " + std::to_string(k) + " " + pointText(p1) + "-" + pointText(p2);
    };
    // The way an end moves: outward along the neighbouring edge through it.
    const auto outward = [&](const PlanPoint& end) {
      const std::optional<PlanPoint> far = getPoint(end, edge, edges, verts);
      if (!far)
        throw GeometryError(where() + ": end " + pointText(end) + " has no neighbouring edge");
      const Vector along(end.x - far->x, end.y - far->y, 0.0);
      if (along.Length() == 0.0)
        throw GeometryError(where() + ": the neighbouring edge at " + pointText(end) +
                            " has no length in plan");
      // The offset is measured along the neighbour, not square to the edge. In the square (0, 0),
      // (10, 0), (10, 10), (0, 10) with its sides listed as edges, offsetting the right side by 2
      // moves its ends to (12, 0) and (12, 10). Where a neighbour meets the edge at a slant, the
      // edge itself shifts by less than the offset.
      return unit(along);
    };
    const Vector u1 = outward(p1);
    const Vector u2 = outward(p2);

    const Vector v1(p1.x, p1.y, 0.0);
    const Vector v2(p2.x, p2.y, 0.0);
    Vector q1 = v1 + u1 * edge.offset;
    Vector q2 = v2 + u2 * edge.offset;
    // Rebuilt for each offset edge, so the test sees the outline as earlier edges left it but
    // without this edge's own move.
    const PlanPolygon polygon(verts);
    // At an inward corner, extending the neighbour leads into the region, so the end moves back
    // along the neighbour instead. A point on the outline does not count as inside.
    if (polygon.containsStrictly({q1.x, q1.y})) q1 = v1 - u1 * edge.offset;
    if (polygon.containsStrictly({q2.x, q2.y})) q2 = v2 - u2 * edge.offset;
    // Written only after both ends are worked out, so neither end's direction depends on the
    // other's move.
    verts[edge.i1] = {q1.x, q1.y};
    verts[edge.i2] = {q2.x, q2.y};
  }
}

}  // namespace

}  // namespace structifc
