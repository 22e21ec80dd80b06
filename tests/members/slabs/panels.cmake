# structifc_test(slabs_panels_tests ...)
