// What the server answers: the viewer page and its files, the JSON API, and the
// files inside the help set's CHM files below "/topic/".
#pragma once

#include <cstddef>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace viewer {

class HelpSetHost;

class ViewerHandlers {
 public:
  explicit ViewerHandlers(HelpSetHost& host) : host_(host) {}

  // "/", "/viewer.js", ...: the embedded files of the page.
  void Asset(const httplib::Request& request, httplib::Response& response) const;
  void HelpSet(const httplib::Request& request, httplib::Response& response) const;
  void Contents(const httplib::Request& request, httplib::Response& response) const;
  // "/api/index": the merged keyword index.
  void Index(const httplib::Request& request, httplib::Response& response) const;
  // "/api/search?q=<query>&prefix=1&...&start=<n>": flags by their JSON names
  // in kSearchFlagNames, one page of results from result `start` on, and the count of all.
  void Search(const httplib::Request& request, httplib::Response& response) const;
  // "/topic/<file index>/<path>": a file of the set, or a redirect for a path that
  // names another CHM file ("/topic/0/other.chm::/page.htm").
  void Topic(const httplib::Request& request, httplib::Response& response) const;

  static void NotFound(httplib::Response& response);

 private:
  // `reference` («other.chm::/page.htm») names a file relative to file `fromIndex`.
  void FileNotServed(std::size_t fileIndex, httplib::Response& response) const;
  void RedirectToChm(std::size_t fromIndex, const std::string& reference, httplib::Response& response) const;

  HelpSetHost& host_;
};

}  // namespace viewer
