# Topic pages and summaries: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/body_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/body_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_intruder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_end.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_collector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/marker_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summary.cpp
)
