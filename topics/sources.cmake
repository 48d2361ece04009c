# Every .cpp of topics/ belongs to the internal library.
file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(chmsearch_core PRIVATE ${_sources})
