# The tool tests run the built program on the bundled sample help set. A few of
# the tool's own pieces (query words, highlighting, text layout, command names) are
# compiled in as well, for tests of them alone; the terminal runner needs openpty
# from libutil.
target_compile_definitions(test_cli PRIVATE
  CHMSEARCH_TOOL="$<TARGET_FILE:chmsearch_cli>"
  CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples"
  CHMSEARCH_EXPECTED_VERSION="${PROJECT_VERSION}")
target_sources(test_cli PRIVATE
  ${PROJECT_SOURCE_DIR}/cli/command_names.cpp
  ${PROJECT_SOURCE_DIR}/cli/display_width.cpp
  ${PROJECT_SOURCE_DIR}/cli/json_text.cpp
  ${PROJECT_SOURCE_DIR}/cli/query_words.cpp
  ${PROJECT_SOURCE_DIR}/cli/search_output.cpp
  ${PROJECT_SOURCE_DIR}/cli/sgr_style.cpp
  ${PROJECT_SOURCE_DIR}/cli/text_layout.cpp
  ${PROJECT_SOURCE_DIR}/cli/word_highlight.cpp)
add_dependencies(test_cli chmsearch_cli samples)
target_link_libraries(test_cli PRIVATE nlohmann_json::nlohmann_json util)
