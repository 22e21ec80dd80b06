target_sources(structifc_geometry PRIVATE
  plane.cpp
)
