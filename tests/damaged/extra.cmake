# The damaged-file test runs the engine, and the built tool on a sample, on damaged
# copies of the corpus and of the bundled sample help set. Under the sanitizers
# every run is several times slower, so that build samples both more thinly.
target_compile_definitions(test_damaged PRIVATE
  CHMSEARCH_TOOL="$<TARGET_FILE:chmsearch_cli>"
  CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples")
if(CHMSEARCH_SANITIZE)
  target_compile_definitions(test_damaged PRIVATE CHMSEARCH_DAMAGED_ENGINE_STRIDE=4
                                                 CHMSEARCH_DAMAGED_TOOL_STRIDE=64)
endif()
add_dependencies(test_damaged chmsearch_cli samples)
