# structifc_test(slabs_canti_tests ...)
