target_sources(structifc_geometry PRIVATE opening_fit.cpp)
    target_link_libraries(structifc_geometry PRIVATE GEOS::geos_c)
