# A host program linked against the shared library alone, as a viewer would be.
add_executable(chmsearch_test_host ${CMAKE_CURRENT_LIST_DIR}/host/host_main.cpp)
target_link_libraries(chmsearch_test_host PRIVATE chmsearch::chmsearch)
target_compile_definitions(test_api PRIVATE
  CHMSEARCH_SHARED_LIBRARY="$<TARGET_FILE:chmsearch>"
  CHMSEARCH_TEST_HOST="$<TARGET_FILE:chmsearch_test_host>"
  CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples")
target_link_libraries(test_api PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(test_api chmsearch chmsearch_test_host samples)
