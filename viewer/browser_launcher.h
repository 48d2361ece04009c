// Opens a URL in the desktop's web browser, without waiting for it.
#pragma once

#include <string>

namespace cli::serve {

// Starts `xdg-open URL` detached, when a graphical session is there to show it
// (without one xdg-open may start a text browser in the terminal the server
// prints to). False when there is no session or the command cannot be started.
bool OpenInBrowser(const std::string& url);

}  // namespace cli::serve
