# The engine, its search set, search driver, summaries and access lock: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/access_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/body_text_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/early_topic_count.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_facts_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_keyword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msits_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_index_build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_index_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_index_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_index_shelf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_summaries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_table_keeping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_table_store.cpp
)
