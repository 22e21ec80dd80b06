target_sources(structifc_slabs PRIVATE
  canti_slab.cpp
  canti_slab_record.cpp
  canti_thickness.cpp
  curved_slab.cpp
  face_frame.cpp
)
