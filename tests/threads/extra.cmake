# The threads test searches the bundled sample help set, compiled at build time.
target_compile_definitions(test_threads PRIVATE CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples")
add_dependencies(test_threads samples)
