target_sources(structifc_slabs PRIVATE
  drop_region.cpp
  plan_polygon.cpp
  slab.cpp
  slab_hole_fit.cpp
  slab_hole_record.cpp
  slab_holes.cpp
  slab_outline.cpp
  slab_record.cpp
  slab_solids.cpp
  slab_thickness.cpp
)
