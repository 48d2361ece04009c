// Result codes of reading a topic page, in the manner of COM result codes: zero is
// success and every failure is negative, so callers test "status < 0" and need not
// know each failure by name.
#pragma once

#include <cstdint>

using TopicStatus = int32_t;

// The page was read, or the file holds no page with that path (the text is then
// left as it was).
inline constexpr TopicStatus kTopicOk = 0;
// The CHM file could not be opened (the unspecified-failure code 0x80004005).
inline constexpr TopicStatus kTopicFail = static_cast<TopicStatus>(0x80004005u);

constexpr bool IsTopicFailure(TopicStatus status) { return status < 0; }
