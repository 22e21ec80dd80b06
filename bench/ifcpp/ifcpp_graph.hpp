#pragma once
// The entity graphs the IFC++ yardstick builds of a model, each into a BuildingModel whose
// ids it numbers from 1, and what every one of them needs to make an entity.

#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <ifcpp/model/BuildingModel.h>

#include <memory>

#include "grid_model.hpp"

namespace ifcpp_bench {

/// A BuildingModel and the next free entity id.
struct Graph {
  std::shared_ptr<BuildingModel> model = std::make_shared<BuildingModel>();
  int next = 1;

  template <class T>
  std::shared_ptr<T> add() {
    auto e = std::make_shared<T>(next++);
    model->insertEntity(e);
    return e;
  }

  std::shared_ptr<IfcCartesianPoint> point(double x, double y, double z) {
    auto p = add<IfcCartesianPoint>();
    for (const double c : {x, y, z})
      p->m_Coordinates.push_back(std::make_shared<IfcLengthMeasure>(c));
    return p;
  }

  std::shared_ptr<IfcDirection> direction(double x, double y, double z) {
    auto d = add<IfcDirection>();
    for (const double c : {x, y, z}) d->m_DirectionRatios.push_back(std::make_shared<IfcReal>(c));
    return d;
  }

  int entities() const { return next - 1; }
};

/// Per beam: a profile, placement, extruded body, shape and member property set, in one
/// storey; no project, units or relations beyond those.
void buildBodiesGraph(const GridModel& model, Graph& g);

/// What the export writes of the model: the project and its units, contexts and spatial
/// tree; per beam its body and axis, tag, type, material usage, styles, quantities and
/// property sets; and the analysis model of curve members and the point connections their
/// ends share.
void buildFullGraph(const GridModel& model, Graph& g);

}  // namespace ifcpp_bench
