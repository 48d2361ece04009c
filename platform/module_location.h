// Where the running copy of this code lies on disk, for finding the data installed
// with it. The library's code runs inside a host program (as the shared library) or
// inside the tool and the tests (linked into the program itself).
#pragma once

#include <string>

namespace platform {

// The folder of the data files installed beside the module that holds this code,
// with a trailing separator: "<libdir>/../share/chmsearch/" for the shared library,
// "<bindir>/../share/chmsearch/" for a program it is linked into (the install's
// own folder names in place of these). Found from where the module was loaded, so
// an installed tree works under any prefix and after it is moved. Empty when the
// module's file cannot be found.
std::string InstalledDataFolder();

}  // namespace platform
