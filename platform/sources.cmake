# The Linux stand-ins for the platform the library was written for: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_characters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html_entities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_location.cpp
  ${CMAKE_CURRENT_LIST_DIR}/named_counting_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/named_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/private_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/side_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_locale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unicode_text_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wide_string.cpp
)
