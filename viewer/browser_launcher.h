// Opens the viewer in the desktop's web browser, without waiting for it.
#pragma once

#include <optional>
#include <string>

namespace viewer {

// A page that sends the browser on to `url`, in a folder only this user can read,
// removed again with this object. The browser is handed the page's path rather
// than the address itself: a program's arguments are visible to every local user
// (ps, /proc), and the address carries the viewer's access token.
class LaunchPage {
 public:
  // Empty when the folder or the page cannot be written.
  static std::optional<LaunchPage> Create(const std::string& url);
  ~LaunchPage();
  LaunchPage(LaunchPage&& other) noexcept;
  LaunchPage(const LaunchPage&) = delete;
  LaunchPage& operator=(const LaunchPage&) = delete;
  LaunchPage& operator=(LaunchPage&&) = delete;

  const std::string& Path() const { return path_; }

 private:
  LaunchPage(std::string folder, std::string path) : folder_(std::move(folder)), path_(std::move(path)) {}

  std::string folder_;
  std::string path_;
};

// Starts `xdg-open TARGET` detached (a URL or a file path), when a graphical
// session is there to show it (without one xdg-open may start a text browser in
// the terminal the server prints to). False when there is no session or the
// command cannot be started.
bool OpenInBrowser(const std::string& target);

}  // namespace viewer
