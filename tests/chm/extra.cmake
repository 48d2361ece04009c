# The swap test runs the built tool's viewer on a help file swapped under it.
target_compile_definitions(test_chm PRIVATE CHMSEARCH_TOOL="$<TARGET_FILE:chmsearch_cli>")
add_dependencies(test_chm chmsearch_cli)
