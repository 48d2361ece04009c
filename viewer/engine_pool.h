// A fixed set of objects that each serve one thread at a time, lent out for the
// length of one operation: the viewer's search engines, and the readers that fetch
// pages. A thread that finds every object lent out waits for one to come back, so
// the pool's size is how many such operations run side by side.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace viewer {

template <typename Slot>
class EnginePool {
 public:
  // The slot is the caller's while the lease lives and goes back when it ends.
  class Lease {
   public:
    Lease(EnginePool& pool, Slot& slot) : pool_(&pool), slot_(&slot) {}
    ~Lease() {
      if (pool_ != nullptr) pool_->GiveBack(*slot_);
    }
    Lease(Lease&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)), slot_(other.slot_) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;

    Slot& operator*() const { return *slot_; }
    Slot* operator->() const { return slot_; }

   private:
    EnginePool* pool_;
    Slot* slot_;
  };

  EnginePool() = default;
  EnginePool(const EnginePool&) = delete;
  EnginePool& operator=(const EnginePool&) = delete;

  // Adds a slot; only before the pool is first used.
  void Add(std::unique_ptr<Slot> slot) {
    std::lock_guard lock(mutex_);
    free_.push_back(slot.get());
    slots_.push_back(std::move(slot));
  }

  std::size_t Size() const { return slots_.size(); }
  // Every slot, for setting them all up before the pool is first used.
  const std::vector<std::unique_ptr<Slot>>& Slots() const { return slots_; }

  Lease Acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !free_.empty(); });
    Slot* slot = free_.back();
    free_.pop_back();
    return Lease(*this, *slot);
  }

 private:
  void GiveBack(Slot& slot) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(&slot);
    }
    returned_.notify_one();
  }

  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<Slot*> free_;
  std::mutex mutex_;
  std::condition_variable returned_;
};

}  // namespace viewer
