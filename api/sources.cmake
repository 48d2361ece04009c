# The exported class and the C interface: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/chmsearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chmsearch_c.cpp
)
