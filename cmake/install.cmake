# `cmake --install`: the shared library with its public headers, a CMake package
# (find_package(chmsearch) gives chmsearch::chmsearch), a pkg-config file, the tool,
# its man page, the installed synonym list and the Python binding. Components:
# Runtime (what the tool and hosts need to run) and Development (headers, the
# library's name link, the package files).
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
# The library and the tool fall back on this list when no Resources/synonyms.xml
# lies beside the host program. They find it relative to the folder they were
# loaded from, so the tree works under any prefix given at install time.
file(RELATIVE_PATH CHMSEARCH_DATA_FROM_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_DATADIR}/chmsearch)
file(RELATIVE_PATH CHMSEARCH_DATA_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/chmsearch)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/platform/module_location.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  CHMSEARCH_DATA_FROM_LIBDIR="${CHMSEARCH_DATA_FROM_LIBDIR}"
  CHMSEARCH_DATA_FROM_BINDIR="${CHMSEARCH_DATA_FROM_BINDIR}")
install(FILES ${PROJECT_SOURCE_DIR}/samples/Resources/synonyms.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/chmsearch
  COMPONENT Runtime)
# The Python binding, where Debian's python3 looks for the modules of a prefix
# (<prefix>/lib/python3/dist-packages). The installed copy loads the library
# installed beside it rather than whatever the loader's search path finds first.
set(CHMSEARCH_PYTHON_DIR lib/python3/dist-packages)
file(RELATIVE_PATH CHMSEARCH_LIBRARY_FROM_PYTHON ${CMAKE_INSTALL_PREFIX}/${CHMSEARCH_PYTHON_DIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/libchmsearch.so.${PROJECT_VERSION_MAJOR})
file(READ ${PROJECT_SOURCE_DIR}/samples/python/chmsearch.py CHMSEARCH_PYTHON_MODULE)
string(REPLACE "_INSTALLED_LIBRARY = None" "_INSTALLED_LIBRARY = \"${CHMSEARCH_LIBRARY_FROM_PYTHON}\""
       CHMSEARCH_PYTHON_MODULE "${CHMSEARCH_PYTHON_MODULE}")
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python/chmsearch.py CONTENT "${CHMSEARCH_PYTHON_MODULE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/python/chmsearch.py)
install(FILES ${PROJECT_BINARY_DIR}/python/chmsearch.py
  DESTINATION ${CHMSEARCH_PYTHON_DIR}
  COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/man/chmsearch.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT Runtime)
# The desktop entry that lets file managers and `xdg-open help.chm` open CHM files
# with `chmsearch serve`, which opens the viewer in the browser.
if(TARGET chmsearch_cli)
  install(FILES ${PROJECT_SOURCE_DIR}/viewer/chmsearch.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT Runtime)
endif()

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
