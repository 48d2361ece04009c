// A look at a CHM file's container before chmlib is given it. chmlib trusts the
// offsets, sizes and counts a file states about itself: some inconsistent values
// make it divide by zero, read past its buffers, loop without end or allocate
// without bound inside chm_open or a later lookup or read. This check reads the
// raw file with bounded reads and refuses such a file, so that opening it fails
// cleanly instead. It is narrow on purpose: what chmlib handles by itself (a header
// it refuses, a read that fails) passes, and so does every real help file.
#pragma once

#include <optional>
#include <string>

// Empty when the file can be handed to chmlib; otherwise what is damaged, for
// example "the compression window size is 0".
std::optional<std::string> FindChmContainerDamage(const std::string& nativePath);
