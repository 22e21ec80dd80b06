structifc_test(slabs_canti_tests
  canti_slab_test.cpp
  canti_thickness_test.cpp
  curved_slab_test.cpp
  face_frame_test.cpp
)
target_link_libraries(slabs_canti_tests PRIVATE structifc_slabs)
