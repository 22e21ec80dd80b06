# Fails when a committed document differs from what `structifc schema` prints now.
# cmake -DSTRUCTIFC=... -DSOURCE_DIR=... -DOUT_DIR=... -P check_docs.cmake
function(check name)
  execute_process(COMMAND ${STRUCTIFC} schema ${ARGN} OUTPUT_FILE ${OUT_DIR}/${name}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "structifc schema ${ARGN} failed (${rc})")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/docs/${name}
                          ${OUT_DIR}/${name} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "docs/${name} is stale: it differs from what `structifc schema ${ARGN}` "
                        "prints now. Run `make docs` and commit the result.")
  endif()
endfunction()

check(structifc-model.schema.json)
check(model-format.md --reference)
