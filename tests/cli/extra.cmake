# The tool tests run the built program on the bundled sample help set.
target_compile_definitions(test_cli PRIVATE
  CHMSEARCH_TOOL="$<TARGET_FILE:chmsearch_cli>"
  CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples")
add_dependencies(test_cli chmsearch_cli samples)
target_link_libraries(test_cli PRIVATE nlohmann_json::nlohmann_json)
