# CHM file access: the container check, the compressed section, metadata, topic tables: sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bounded_file_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checked_containers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_compression_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_container_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_diagnosis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_directory_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_directory_chunk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chm_metadata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chmfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compressed_section_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_chunk_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_buffer_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kept_topic_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzx_stream_records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strings_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threaded_retrieve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_tables.cpp
)
