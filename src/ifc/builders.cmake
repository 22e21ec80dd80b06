target_sources(structifc_ifc PRIVATE
  builder_parts.cpp
  straight_builder.cpp
  arc_builder.cpp
)
