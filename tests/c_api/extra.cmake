# The C interface tests run against the bundled sample help set, the shared library
# a host links, and the version the project declares.
target_compile_definitions(test_c_api PRIVATE
  CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples"
  CHMSEARCH_SHARED_LIBRARY="$<TARGET_FILE:chmsearch>"
  CHMSEARCH_PROJECT_VERSION="${PROJECT_VERSION}")
target_link_libraries(test_c_api PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(test_c_api chmsearch samples)

# A host written in strict C99: proves that the header is C and that the shared
# library alone serves it.
add_executable(chmsearch_c_host ${CMAKE_CURRENT_LIST_DIR}/c_host.c)
set_target_properties(chmsearch_c_host PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(chmsearch_c_host PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
target_link_libraries(chmsearch_c_host PRIVATE chmsearch::chmsearch)
add_dependencies(chmsearch_c_host samples)
add_test(NAME c_api.c_host
         COMMAND chmsearch_c_host ${PROJECT_BINARY_DIR}/samples/notes.chm pri)
set_tests_properties(c_api.c_host PROPERTIES TIMEOUT 60 FAIL_REGULAR_EXPRESSION "unexpected")

# The ctypes binding and its example, run by the system's python3 on the sample help
# set; skipped where there is none.
find_program(CHMSEARCH_PYTHON3 python3)
if(CHMSEARCH_PYTHON3)
  add_test(NAME c_api.python_binding
           COMMAND ${CHMSEARCH_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/python_binding_test.py)
  set(_python_environment
    PYTHONDONTWRITEBYTECODE=1
    CHMSEARCH_LIBRARY=$<TARGET_FILE:chmsearch>
    CHMSEARCH_SAMPLES_DIR=${PROJECT_BINARY_DIR}/samples
    CHMSEARCH_PYTHON_DIR=${PROJECT_SOURCE_DIR}/samples/python)
  if(CHMSEARCH_SANITIZE)
    # An instrumented library loaded into an uninstrumented python3 needs the
    # AddressSanitizer runtime loaded first; python3 itself keeps memory to the end.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND _python_environment LD_PRELOAD=${_asan_runtime} ASAN_OPTIONS=detect_leaks=0)
  endif()
  set_tests_properties(c_api.python_binding PROPERTIES TIMEOUT 120 ENVIRONMENT "${_python_environment}")
else()
  add_test(NAME c_api.python_binding COMMAND ${CMAKE_COMMAND} -E echo "python3 not found")
  set_tests_properties(c_api.python_binding PROPERTIES SKIP_REGULAR_EXPRESSION "python3 not found")
endif()
