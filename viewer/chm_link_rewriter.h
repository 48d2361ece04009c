// Help pages name pages of other CHM files of their set with the compiled-help
// URL schemes ("ms-its:other.chm::/page.htm", "mk:@MSITStore:...::/page.htm"),
// which a browser cannot follow. Before a page is served, every such URL in an
// attribute value or a url(...) becomes a path below the page's own file
// ("/topic/<index>/other.chm::/page.htm"), which the server then redirects to the
// named file's page. References without a scheme ("other.chm::/page.htm") need no
// rewriting: the browser already resolves them below the page's folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace viewer {

std::string RewriteChmLinks(std::string_view html, std::size_t fileIndex);

}  // namespace viewer
