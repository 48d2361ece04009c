// AccessLock: one holder's use of the cross-process access lock around CHM file
// access.
//
// Holds the process sink (the counting lock shared by every engine of every process
// of this user) and the depth of the brackets open on it. A bracket inside a bracket
// of the same holder (discovery reads each merged file's table of contents while the
// search set is being rebuilt) shares the unit already held: only the outermost one
// acquires, and its end gives the unit back. So a holder never holds two units, and
// 32 holders cannot deadlock each waiting for a second one.
//
// An engine owns one; a tool or viewer that reads CHM files beside its engines holds
// one of its own, on the same per-user sink. Like the engine, a lock belongs to one
// thread at a time and takes no lock of its own for the depth.
#pragma once

#include <memory>

class CProcessSink;

class AccessLock {
 public:
  // Holds one bracket from construction to destruction, so that every acquisition
  // is paired with one release on every path out, exceptions included.
  class Guard {
   public:
    explicit Guard(AccessLock& lock) : lock_(lock) { lock_.Lock(); }
    ~Guard() { lock_.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    AccessLock& lock_;
  };

  // On the per-user sink.
  AccessLock();
  // On `sink` instead, which must not be null; lets tests and tools run on a lock
  // of their own.
  explicit AccessLock(std::unique_ptr<CProcessSink> sink);
  // Closes the sink, which gives back a unit still held.
  ~AccessLock();
  AccessLock(const AccessLock&) = delete;
  AccessLock& operator=(const AccessLock&) = delete;

  // Opens a bracket; the outermost waits without limit for a unit. When the sink's
  // objects could not be had, access runs unthrottled.
  void Lock();
  // Closes the innermost open bracket; the outermost gives its unit back and
  // signals the release event. Does nothing when no bracket is open.
  void Unlock();

 private:
  std::unique_ptr<CProcessSink> processSink_;
  int depth_ = 0;
};
