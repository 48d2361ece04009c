// The secret that lets a browser use this run of the viewer, and nobody else.
//
// The server listens on 127.0.0.1, where every local user and every page a browser
// shows can send it requests. Only the address the server prints and opens carries
// the token; the first answer to it hands the token to the browser as a cookie,
// which the browser then sends with every request of the viewer's own origin and
// with no request started by another site.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
}

namespace viewer {

inline constexpr std::string_view kTokenParameter = "token";
inline constexpr std::string_view kTokenCookie = "chmsearch_token";

class AccessToken {
 public:
  // A fresh token from the kernel's random source; empty when it gives none.
  static std::optional<AccessToken> Generate();
  // A token of the caller's choosing, for tests.
  explicit AccessToken(std::string value) : value_(std::move(value)) {}

  const std::string& Value() const { return value_; }
  // Compares in time that depends on the lengths alone, so that answer times tell
  // nothing about how much of a guess was right.
  bool Matches(std::string_view candidate) const;
  // The Set-Cookie value that hands the token to the browser: for this origin's
  // requests only (SameSite=Strict), out of reach of scripts (HttpOnly), until
  // the browser session ends.
  std::string CookieHeader() const;

 private:
  std::string value_;
};

// How a request showed it may be answered.
enum class Admission {
  kRefused,   // neither a matching token parameter nor a matching cookie
  kByCookie,  // the cookie matches
  kByToken,   // the token parameter matches (the cookie is still to be set)
};
Admission Admit(const httplib::Request& request, const AccessToken& token);

// The value of cookie `name` in a Cookie header ("a=1; b=2"); empty when absent.
std::optional<std::string_view> CookieValue(std::string_view cookieHeader, std::string_view name);

}  // namespace viewer
