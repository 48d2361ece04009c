/*
 * Creates the viewer's access token and decides whether a request carries it. Generate turns
 * kernel random bytes into hex text, and CookieHeader formats that text for the browser. Admit
 * later looks for it in the request, first through CookieValue in the Cookie headers and then in
 * the query parameter, and leaves each comparison to Matches.
 */
#include "viewer/access_token.h"

#include <httplib.h>
#include <sys/random.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace viewer {
namespace {

// 256 bits: far beyond guessing, however many requests a local user sends.
constexpr std::size_t kTokenBytes = 32;

// Two digits per byte, high half first: 0xA7 gives "a7", so 32 bytes give 64 characters.
std::string HexOf(const std::array<uint8_t, kTokenBytes>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

// getrandom may deliver fewer bytes than asked, so the loop continues behind those already filled.
// A result of 0 counts as failure, since retrying it could loop forever.
bool FillRandom(std::array<uint8_t, kTokenBytes>& bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<AccessToken> AccessToken::Generate() {
  std::array<uint8_t, kTokenBytes> bytes{};
  if (!FillRandom(bytes)) return std::nullopt;
  return AccessToken(HexOf(bytes));
}

bool AccessToken::Matches(std::string_view candidate) const {
  // An empty token matches nothing, not even an empty candidate.
  if (value_.empty() || candidate.size() != value_.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < value_.size(); ++i) {
    // Differing bits accumulate and are never cleared: 'a' against 'c' leaves 0x02 set, whatever
    // follows.
    difference |= static_cast<unsigned char>(value_[i] ^ candidate[i]);
  }
  return difference == 0;
}

std::string AccessToken::CookieHeader() const {
  return std::string(kTokenCookie) + "=" + value_ + "; Path=/; HttpOnly; SameSite=Strict";
}

// The result is a view into cookieHeader, whose text must outlive it. The first pair with the name
// wins, and only the first "=" splits a pair, so a value may contain more.
std::optional<std::string_view> CookieValue(std::string_view cookieHeader, std::string_view name) {
  while (!cookieHeader.empty()) {
    const std::size_t end = cookieHeader.find(';');
    const std::string_view pair = TrimSpaces(cookieHeader.substr(0, end));
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && TrimSpaces(pair.substr(0, equals)) == name) {
      return TrimSpaces(pair.substr(equals + 1));
    }
    // After the last pair `end` is npos, and npos + 1 wraps to 0: without this exit nothing would
    // be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    cookieHeader.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// A cookie that does not match refuses nothing yet, since the parameter may still admit the
// request. With both valid the answer is kByCookie, so kByToken means that no cookie matched.
Admission Admit(const httplib::Request& request, const AccessToken& token) {
  const std::size_t cookieHeaders = request.get_header_value_count("Cookie");
  for (std::size_t i = 0; i < cookieHeaders; ++i) {
    const std::string header = request.get_header_value("Cookie", i);
    const std::optional<std::string_view> cookie = CookieValue(header, kTokenCookie);
    if (cookie && token.Matches(*cookie)) return Admission::kByCookie;
  }
  const std::string parameter(kTokenParameter);
  if (request.has_param(parameter.c_str()) && token.Matches(request.get_param_value(parameter.c_str()))) {
    return Admission::kByToken;
  }
  return Admission::kRefused;
}

}  // namespace viewer
