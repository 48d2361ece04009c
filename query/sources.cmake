# Query parsing, stemming, synonyms and stop words, character folding: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/char_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyword_info_arr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/porter_stemmer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/syn_stop_handler.cpp
)
