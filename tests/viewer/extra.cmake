# The viewer's tests run its server in-process, on fixtures and on the bundled
# sample help set; the browser test drives headless Chromium with the Playwright
# package installed in browser/ (browser/setup.sh).
if(TARGET chmsearch_viewer)
  target_link_libraries(test_viewer PRIVATE chmsearch_viewer)
  target_compile_definitions(test_viewer PRIVATE
    CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples"
    CHMSEARCH_VIEWER_BROWSER_DIR="${CMAKE_CURRENT_LIST_DIR}/browser")
  add_dependencies(test_viewer samples)
endif()
