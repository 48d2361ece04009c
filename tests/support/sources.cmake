target_sources(chmsearch_test_support PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/temp_dir.cpp
)
