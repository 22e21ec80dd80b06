# eccentricity tests: structifc_test(eccentricity_tests ...)
