# plane tests: structifc_test(plane_tests ...)
