# builders tests
target_sources(ifc_tests PRIVATE
  builder_arc_test.cpp
  builder_straight_test.cpp
)
