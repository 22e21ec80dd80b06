target_sources(structifc_geometry PRIVATE
  eccentricity.cpp
)
