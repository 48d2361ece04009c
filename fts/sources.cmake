# The full-text index reader: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/encoded_int.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_word_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/leaf_finder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/leaf_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/leaf_word_matcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/location_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/location_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/own_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/word_tree_node.cpp
)
