# `cmake --install`: the shared library with its public headers, a CMake package
# (find_package(chmsearch) gives chmsearch::chmsearch), a pkg-config file, the tool,
# its man page and the installed synonym list. Components: Runtime (what the tool and
# hosts need to run) and Development (headers, the library's name link, the package
# files).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CHMSEARCH_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/chmsearch)

# The library links its internals (chmsearch_core, which brings chmlib's header
# folder) privately, so nothing of them reaches a host: the public headers need only
# the standard library, found in the installed include folder. The C++ header is
# written for C++20, the standard the library itself is built with, so the target
# asks for it; a C host is not affected.
target_include_directories(chmsearch INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(chmsearch INTERFACE cxx_std_20)

install(TARGETS chmsearch EXPORT chmsearchTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT Runtime
    NAMELINK_COMPONENT Development)

# The public headers: the C++ class and the C interface beside it.
set(CHMSEARCH_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/api/chmsearch.h ${PROJECT_SOURCE_DIR}/api/chmsearch_c.h)
install(FILES ${CHMSEARCH_PUBLIC_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development)

if(TARGET chmsearch_cli)
  install(TARGETS chmsearch_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()
# The tool falls back on this list when no Resources/synonyms.xml lies beside it.
install(FILES ${PROJECT_SOURCE_DIR}/samples/Resources/synonyms.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/chmsearch
  COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/man/chmsearch.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT Runtime)

# The CMake package. Its files find the installed tree relative to themselves, so
# the tree may be installed under any prefix and moved afterwards.
install(EXPORT chmsearchTargets
  NAMESPACE chmsearch::
  DESTINATION ${CHMSEARCH_CMAKE_PACKAGE_DIR}
  COMPONENT Development)
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/chmsearchConfig.cmake.in
  ${PROJECT_BINARY_DIR}/chmsearchConfig.cmake
  INSTALL_DESTINATION ${CHMSEARCH_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/chmsearchConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/chmsearchConfig.cmake
  ${PROJECT_BINARY_DIR}/chmsearchConfigVersion.cmake
  DESTINATION ${CHMSEARCH_CMAKE_PACKAGE_DIR}
  COMPONENT Development)

# The pkg-config file names absolute folders, so it is written when the install
# runs, for the prefix of that install (`cmake --install --prefix` included).
install(CODE "
  set(CHMSEARCH_PC_TEMPLATE \"${PROJECT_SOURCE_DIR}/cmake/chmsearch.pc.in\")
  set(CHMSEARCH_PC_VERSION \"${PROJECT_VERSION}\")
  set(CHMSEARCH_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(CHMSEARCH_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_pkgconfig.cmake\")"
  COMPONENT Development)
