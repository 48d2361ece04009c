#include "engine/access_lock.h"

#include <cassert>
#include <cstdint>
#include <utility>

#include "engine/process_sink.h"

namespace {
constexpr uint32_t kWaitWithoutLimit = 0xFFFFFFFF;
}

AccessLock::AccessLock() : AccessLock(std::make_unique<CProcessSink>()) {}

AccessLock::AccessLock(std::unique_ptr<CProcessSink> sink) : processSink_(std::move(sink)) {
  assert(processSink_);
}

AccessLock::~AccessLock() = default;

void AccessLock::Lock() {
  // The sink's result is not looked at: a sink without its objects runs unthrottled.
  if (depth_++ == 0) processSink_->Acquire(kWaitWithoutLimit);
}

void AccessLock::Unlock() {
  if (depth_ == 0) return;
  if (--depth_ == 0) processSink_->Release(nullptr, true);
}
