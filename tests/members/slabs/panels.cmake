structifc_test(slabs_panels_tests
  drop_region_test.cpp
  plan_polygon_test.cpp
  slab_record_test.cpp
  slab_holes_test.cpp
  slab_solids_test.cpp
  slab_test.cpp
  slab_thickness_test.cpp
)
target_link_libraries(slabs_panels_tests PRIVATE structifc_slabs)
