# The LZX codec: frames of a compressed stream in, their bytes out; it knows nothing of
# the files that carry it. Sources of the internal library.
target_sources(chmsearch_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/lzx_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzx_huffman.cpp
)
