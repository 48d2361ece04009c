# A help set's structure: table-of-contents sitemaps (tokenizer, parser, the merged files
# and topic count read from them) and where «Merge» entries lead. Sources of the
# internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/merge_resolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sitemap_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sitemap_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sitemap_tokenizer.cpp
)
