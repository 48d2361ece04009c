# Writes OUTPUT, a C++ source defining viewer::FindWebAsset over the files
# listed in INPUTS (separated by "|"), each as a byte array.
string(REPLACE "|" ";" _inputs "${INPUTS}")
set(_arrays "")
set(_table "")
set(_index 0)
foreach(_file IN LISTS _inputs)
  get_filename_component(_name "${_file}" NAME)
  get_filename_component(_extension "${_file}" LAST_EXT)
  if(_extension STREQUAL ".html")
    set(_mime "text/html; charset=utf-8")
  elseif(_extension STREQUAL ".js")
    set(_mime "text/javascript; charset=utf-8")
  elseif(_extension STREQUAL ".css")
    set(_mime "text/css; charset=utf-8")
  elseif(_extension STREQUAL ".svg")
    set(_mime "image/svg+xml")
  else()
    set(_mime "application/octet-stream")
  endif()
  file(READ "${_file}" _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  # A trailing zero keeps the array non-empty for an empty file; it is not served.
  string(APPEND _arrays "constexpr unsigned char kAsset${_index}[] = {${_bytes}0x00};\n")
  string(APPEND _table
    "    {\"${_name}\", \"${_mime}\", reinterpret_cast<const char*>(kAsset${_index}), sizeof kAsset${_index} - 1},\n")
  math(EXPR _index "${_index} + 1")
endforeach()

set(_source "// Generated at build time from viewer/web/ by embed_web_assets.cmake.
#include \"viewer/web_assets.h\"

#include <cstddef>

namespace viewer {
namespace {

${_arrays}
struct EmbeddedFile {
  std::string_view name;
  std::string_view mimeType;
  const char* bytes;
  std::size_t size;
};

const EmbeddedFile kFiles[] = {
${_table}};

}  // namespace

std::optional<WebAsset> FindWebAsset(std::string_view name) {
  for (const EmbeddedFile& file : kFiles) {
    if (file.name == name) return WebAsset{std::string_view(file.bytes, file.size), file.mimeType};
  }
  return std::nullopt;
}

}  // namespace viewer
")
file(WRITE "${OUTPUT}.tmp" "${_source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
