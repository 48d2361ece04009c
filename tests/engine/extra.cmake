# The cache tests run the built tool, as users do, to see a search through an own
# index answer without a cache folder and with several runs at once.
target_compile_definitions(test_engine PRIVATE CHMSEARCH_TOOL="$<TARGET_FILE:chmsearch_cli>")
add_dependencies(test_engine chmsearch_cli)
