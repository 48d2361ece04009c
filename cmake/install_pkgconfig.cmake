# Runs inside `cmake --install`: writes chmsearch.pc for the prefix this install
# goes to. CMAKE_INSTALL_PREFIX here is the install's prefix (--prefix wins over the
# configured one); DESTDIR, when set, only moves where the file lands, not what it
# says.
#
# Set by the install rule that includes this script:
#   CHMSEARCH_PC_TEMPLATE    the chmsearch.pc.in template
#   CHMSEARCH_PC_VERSION     the library version
#   CHMSEARCH_PC_LIBDIR      CMAKE_INSTALL_LIBDIR (relative to the prefix, or absolute)
#   CHMSEARCH_PC_INCLUDEDIR  CMAKE_INSTALL_INCLUDEDIR (likewise)

# A folder below the prefix is written through ${prefix}, as pkg-config files
# usually are; an absolute one as it is.
function(chmsearch_pc_folder relative out)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${relative}" PARENT_SCOPE)
  endif()
endfunction()

set(CHMSEARCH_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
chmsearch_pc_folder("${CHMSEARCH_PC_LIBDIR}" CHMSEARCH_PC_LIBDIR_PATH)
chmsearch_pc_folder("${CHMSEARCH_PC_INCLUDEDIR}" CHMSEARCH_PC_INCLUDEDIR_PATH)

if(IS_ABSOLUTE "${CHMSEARCH_PC_LIBDIR}")
  set(_pc_folder "${CHMSEARCH_PC_LIBDIR}/pkgconfig")
else()
  set(_pc_folder "${CMAKE_INSTALL_PREFIX}/${CHMSEARCH_PC_LIBDIR}/pkgconfig")
endif()
set(_pc_file "$ENV{DESTDIR}${_pc_folder}/chmsearch.pc")

message(STATUS "Installing: ${_pc_file}")
configure_file("${CHMSEARCH_PC_TEMPLATE}" "${_pc_file}" @ONLY)
# Listed like every other installed file, so that install_manifest.txt is complete.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_pc_file}")
