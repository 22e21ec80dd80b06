target_sources(structifc_ifc PRIVATE
)
