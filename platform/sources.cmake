# Sources of platform/ for the internal library: the Linux stand-ins for the
# platform services the rest of the code expects.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wide_string.cpp
)
