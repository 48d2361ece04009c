# The install test installs the build tree into a temporary prefix and builds small
# hosts against it, with CMake's find_package and with pkg-config. It needs the
# folder names the install rules use, the tools that build a host, and everything
# `cmake --install` copies.
include(GNUInstallDirs)
find_program(CHMSEARCH_MAN_EXECUTABLE man)
find_program(CHMSEARCH_INSTALL_PYTHON3 python3)

# A host linked against a sanitized library must link the sanitizer runtimes too.
# An instrumented library loaded into an uninstrumented python3 needs the
# AddressSanitizer runtime loaded first.
if(CHMSEARCH_SANITIZE)
  set(_host_sanitize_flags "-fsanitize=address,undefined")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(_host_sanitize_flags "")
  set(_asan_runtime "")
endif()

target_compile_definitions(test_install PRIVATE
  CHMSEARCH_BUILD_DIR="${PROJECT_BINARY_DIR}"
  CHMSEARCH_API_DIR="${PROJECT_SOURCE_DIR}/api"
  CHMSEARCH_HOST_SOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/host"
  CHMSEARCH_SAMPLES_DIR="${PROJECT_BINARY_DIR}/samples"
  CHMSEARCH_VERSION="${PROJECT_VERSION}"
  CHMSEARCH_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  CHMSEARCH_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  CHMSEARCH_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
  CHMSEARCH_INSTALL_INCLUDEDIR="${CMAKE_INSTALL_INCLUDEDIR}"
  CHMSEARCH_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}"
  CHMSEARCH_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}"
  CHMSEARCH_CMAKE_COMMAND="${CMAKE_COMMAND}"
  CHMSEARCH_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
  CHMSEARCH_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
  CHMSEARCH_PKG_CONFIG="$<$<BOOL:${PKG_CONFIG_EXECUTABLE}>:${PKG_CONFIG_EXECUTABLE}>"
  CHMSEARCH_MAN="$<$<BOOL:${CHMSEARCH_MAN_EXECUTABLE}>:${CHMSEARCH_MAN_EXECUTABLE}>"
  CHMSEARCH_PYTHON3="$<$<BOOL:${CHMSEARCH_INSTALL_PYTHON3}>:${CHMSEARCH_INSTALL_PYTHON3}>"
  CHMSEARCH_HOST_SANITIZE_FLAGS="${_host_sanitize_flags}"
  CHMSEARCH_ASAN_RUNTIME="${_asan_runtime}")
add_dependencies(test_install chmsearch chmsearch_cli samples)
