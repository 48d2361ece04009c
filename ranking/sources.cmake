# Topic sets, evaluation and ranking: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/group_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/group_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/phrase_matcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/position_runs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ranker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_scorer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_info_arr.cpp
)
