target_sources(structifc_slabs PRIVATE
)
