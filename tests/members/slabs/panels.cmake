structifc_test(slabs_panels_tests
  plan_polygon_test.cpp
  slab_thickness_test.cpp
)
target_link_libraries(slabs_panels_tests PRIVATE structifc_slabs)
