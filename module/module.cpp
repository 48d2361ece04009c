// Library entry of libchmsearch.so.
//
// Nothing of the search runs when the library is loaded or unloaded: an engine is
// made only when a host constructs a CCHMSearch.
//
// chm_open and chm_close are offered to hosts under their own names: the library
// depends on chmlib (a NEEDED entry kept with --no-as-needed), so a host that
// dlopen()s libchmsearch.so and looks the two names up in that handle gets chmlib's
// own functions. Referencing them here keeps that dependency explicit.
#include <chm_lib.h>

namespace {
[[maybe_unused]] auto* const kChmOpen = &chm_open;
[[maybe_unused]] auto* const kChmClose = &chm_close;
}  // namespace
