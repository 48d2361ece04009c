#include "engine/early_topic_count.h"

#include <fcntl.h>

#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/file_identity.h"
#include "platform/wide_string.h"

namespace {

// The thread's reading: its own open of the file `descriptor` refers to.
std::optional<int32_t> CountThrough(platform::UniqueFd descriptor, std::u16string fallback,
                                    CheckedContainers verdicts) {
  try {
    const std::string path = platform::ReopenablePath(descriptor.get());
    if (path.empty()) return std::nullopt;
    CHMFile own;
    if (!own.Open(platform::Utf8ToUtf16(path), &verdicts)) return std::nullopt;
    return own.GetTopicCount(fallback);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void EarlyTopicCount::Start() {
  if (started_) return;
  started_ = true;
  chmUnitInfo sitemap{};
  if (!file_.FindCountedSitemap(fallback_, sitemap) || sitemap.length < earlyReadBytes_) return;
  // A descriptor of its own keeps the very file the search opened reachable for
  // the thread's open, whatever the search does with its own meanwhile.
  platform::UniqueFd descriptor(::fcntl(file_.GetDescriptor(), F_DUPFD_CLOEXEC, 0));
  if (!descriptor.IsValid()) return;
  try {
    pending_ = std::async(std::launch::async, CountThrough, std::move(descriptor), fallback_,
                          verdicts_ != nullptr ? *verdicts_ : CheckedContainers());
  } catch (const std::system_error&) {
    // No thread: Take reads the count here.
  }
}

EarlyTopicCount::~EarlyTopicCount() {
  if (pending_.valid()) pending_.wait();
}

int32_t EarlyTopicCount::Take() {
  if (pending_.valid()) {
    if (const std::optional<int32_t> count = pending_.get()) return *count;
  }
  return file_.GetTopicCount(fallback_);
}
