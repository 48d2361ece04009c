#include "platform/module_location.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/file_system.h"

// The install rules give the data folder relative to the library's folder and to
// the program's folder; a build without them has no installed data.
#ifndef CHMSEARCH_DATA_FROM_LIBDIR
#define CHMSEARCH_DATA_FROM_LIBDIR "../share/chmsearch"
#endif
#ifndef CHMSEARCH_DATA_FROM_BINDIR
#define CHMSEARCH_DATA_FROM_BINDIR "../share/chmsearch"
#endif

namespace platform {
namespace {

struct ModuleFolder {
  std::string folder;  // with a trailing separator; empty when unknown
  bool isProgram = false;
};

std::string FolderOf(const char* file) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(file, nullptr), &std::free);
  if (!resolved) return {};
  const std::string path(resolved.get());
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The loader's record of the object that holds this function: the main program
// has an empty name there, a shared library the file it was loaded from.
ModuleFolder FindModuleFolder() {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&FindModuleFolder), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_name == nullptr) {
    return {};
  }
  if (map->l_name[0] == '\0') return {ExecutableFolder(), true};
  return {FolderOf(map->l_name), false};
}

}  // namespace

std::string InstalledDataFolder() {
  const ModuleFolder module = FindModuleFolder();
  if (module.folder.empty()) return {};
  const std::filesystem::path data =
      std::filesystem::path(module.folder) / (module.isProgram ? CHMSEARCH_DATA_FROM_BINDIR : CHMSEARCH_DATA_FROM_LIBDIR);
  std::string folder = data.lexically_normal().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace platform
