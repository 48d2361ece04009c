/*
 * Opens a named counting lock and a named event, then forwards each call to them. The two are
 * opened independently, so either pointer may be null while the other works, and each method tests
 * the one it needs.
 */
#include "engine/process_sink.h"

#include <cstdio>

namespace {

constexpr const char* kSemaphoreGuid = "{05b19f7b-6ddc-45b0-a00a-0d04a8f696ff}";
constexpr const char* kEventGuid = "{35511ceb-fd75-4993-a356-d66e67c9d431}";
constexpr unsigned kNameSuffix = 0x1376;

// Gives the braced text, a hyphen and the suffix in hex: 38 + 1 + 4 = 43 characters, which fit the
// buffer with their terminator. Every process must build the same name to share the objects.
std::string BuildObjectName(const char* guid) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%x", guid, kNameSuffix);
  return name;
}

template <typename Object>
std::unique_ptr<Object> KeepIfUsable(std::unique_ptr<Object> object) {
  // An unusable object becomes null here, so later calls need only test the pointer.
  if (!object->IsUsable()) object.reset();
  return object;
}

// A null `directory` means the per-user one.
std::unique_ptr<platform::NamedCountingLock> OpenSemaphore(const std::string* directory) {
  const std::string name = BuildObjectName(kSemaphoreGuid);
  return KeepIfUsable(
      directory == nullptr
          ? std::make_unique<platform::NamedCountingLock>(name, CProcessSink::kUnits)
          : std::make_unique<platform::NamedCountingLock>(*directory, name, CProcessSink::kUnits));
}

std::unique_ptr<platform::NamedEvent> OpenReleaseEvent(const std::string* directory) {
  const std::string name = BuildObjectName(kEventGuid);
  return KeepIfUsable(directory == nullptr
                          ? std::make_unique<platform::NamedEvent>(name)
                          : std::make_unique<platform::NamedEvent>(*directory, name));
}

}  // namespace

CProcessSink::CProcessSink() : CProcessSink(static_cast<const std::string*>(nullptr)) {}

CProcessSink::CProcessSink(const std::string& directory) : CProcessSink(&directory) {}

CProcessSink::CProcessSink(const std::string* directory)
    : semaphore(OpenSemaphore(directory)), releaseEvent(OpenReleaseEvent(directory)) {}

CProcessSink::~CProcessSink() = default;

bool CProcessSink::Acquire(uint32_t ms) {
  if (!semaphore) return false;
  return semaphore->Acquire(ms, releaseEvent.get());
}

void CProcessSink::Release(int32_t* previousCount, bool signal) {
  // Without a lock `previousCount` is not written either, so a caller that reads it must set it
  // first.
  if (!semaphore) return;
  semaphore->Release(previousCount);
  // Set after the unit is back, so that a waiter woken by the event can find it free.
  if (signal && releaseEvent) releaseEvent->Set();
}

bool CProcessSink::WaitForRelease(uint32_t ms) {
  if (!releaseEvent) return false;
  return releaseEvent->Wait(ms);
}
