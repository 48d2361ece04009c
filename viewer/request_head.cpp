/*
 * Walks the buffer line by line to the blank line that ends the head, takes the body length from
 * the header lines, then waits until the buffer holds both. Progress is kept as offsets, not
 * views, so the buffer may move as it grows between calls. Those offsets count from the request's
 * first byte, so Reset must come before the next request is scanned.
 */
#include "viewer/request_head.h"

#include <charconv>

namespace viewer {
namespace {

bool IsLineBlank(std::string_view line) { return line.empty() || line == "\r"; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view TrimHeaderSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

RequestScan RequestHeadScanner::Scan(std::string_view buffered) {
  // Skipped once the head's end is known; later calls then only compare sizes.
  while (headBytes_ == 0) {
    const std::size_t end = buffered.find('\n', scanned_);
    if (end == std::string_view::npos) {
      // The next call searches only the new bytes, while lineStart_ still marks where the partial
      // line began. The limit is tested here too, so a line that never ends is refused.
      scanned_ = buffered.size();
      return scanned_ > limits_.maxHeadBytes ? RequestScan::kHeadTooLarge : RequestScan::kIncomplete;
    }
    // The newline counts: with a limit of 16384, a head of exactly 16384 bytes passes.
    if (end + 1 > limits_.maxHeadBytes) return RequestScan::kHeadTooLarge;
    const std::string_view line = buffered.substr(lineStart_, end - lineStart_);
    scanned_ = end + 1;
    lineStart_ = end + 1;
    // A blank line before any other does not end the head; it counts as a line.
    if (IsLineBlank(line) && lines_ > 0) {
      headBytes_ = end + 1;
      const RequestScan body = ScanBody(buffered.substr(0, headBytes_));
      if (body != RequestScan::kComplete) return body;
      break;
    }
    if (++lines_ > limits_.maxHeadLines) return RequestScan::kHeadTooLarge;
  }
  // Bytes beyond the request may already be buffered, hence "at least" rather than "equal".
  return buffered.size() >= RequestBytes() ? RequestScan::kComplete : RequestScan::kIncomplete;
}

RequestScan RequestHeadScanner::ScanBody(std::string_view head) {
  bodyBytes_ = 0;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = TrimHeaderSpace(line.substr(0, colon));
    const std::string_view value = TrimHeaderSpace(line.substr(colon + 1));
    // Refused whatever its value, since only a Content-Length tells this scanner where a body
    // ends.
    if (EqualsIgnoringCase(name, "Transfer-Encoding")) return RequestScan::kUnsupportedBody;
    if (!EqualsIgnoringCase(name, "Content-Length")) continue;
    std::size_t length = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error == std::errc::result_out_of_range) return RequestScan::kBodyTooLarge;
    // The whole value must be digits: an empty value, "-1" and "12abc" end up here, while a number
    // too big for size_t was reported as too large above.
    if (error != std::errc() || rest != value.data() + value.size()) return RequestScan::kMalformed;
    if (length > limits_.maxBodyBytes) return RequestScan::kBodyTooLarge;
    // Two lengths that differ leave the body's end unknown.
    if (bodyBytes_ != 0 && bodyBytes_ != length) return RequestScan::kMalformed;
    bodyBytes_ = length;
  }
  return RequestScan::kComplete;
}

std::string_view RequestTarget(std::string_view head) {
  const std::string_view line = head.substr(0, head.find('\n'));
  const std::size_t start = line.find(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view rest = line.substr(start + 1);
  return rest.substr(0, rest.find(' '));
}

}  // namespace viewer
