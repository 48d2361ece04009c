#include "viewer/browser_launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/unique_fd.h"

extern char** environ;

namespace viewer {
namespace {

bool HasGraphicalSession() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The session's own runtime folder when there is one (private to the user by
// definition), else the shared temporary folder, where mkdtemp's folder is 0700.
std::string TemporaryRoot() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return "/tmp";
}

// The URL is the server's own "http://127.0.0.1:<port>/?token=<hex>": nothing in it
// needs escaping in an attribute, but it is escaped all the same.
std::string AttributeText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string RedirectPage(const std::string& url) {
  const std::string target = AttributeText(url);
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\">\n"
         "<title>chmsearch</title></head>\n<body><p><a href=\"" + target + "\">Open the help viewer</a></p></body></html>\n";
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<LaunchPage> LaunchPage::Create(const std::string& url) {
  std::string folder = TemporaryRoot() + "/chmsearch-open-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return std::nullopt;
  LaunchPage page(folder, folder + "/viewer.html");
  const platform::UniqueFd file(::open(page.path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!file.IsValid() || !WriteAll(file.get(), RedirectPage(url))) return std::nullopt;
  return page;
}

LaunchPage::LaunchPage(LaunchPage&& other) noexcept
    : folder_(std::exchange(other.folder_, std::string())), path_(std::exchange(other.path_, std::string())) {}

LaunchPage::~LaunchPage() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

bool OpenInBrowser(const std::string& target) {
  if (!HasGraphicalSession()) return false;
  // The shell puts xdg-open in the background and exits at once, so the browser
  // (which xdg-open may wait for) is never the server's child to reap.
  const char* script = "xdg-open \"$1\" >/dev/null 2>&1 </dev/null &";
  std::string shell = "/bin/sh";
  std::string dashC = "-c";
  std::string scriptText = script;
  std::string name = "chmsearch-open";
  std::string argument = target;
  char* argv[] = {shell.data(), dashC.data(), scriptText.data(), name.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace viewer
