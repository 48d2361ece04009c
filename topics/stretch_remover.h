// One removal step of body text extraction as a stage of a stream: text comes in
// piece by piece, and what the step keeps goes on to the next stage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "topics/marker_matcher.h"

namespace topic_text {

// Removes every stretch from `open` through the end of the next `close` after it,
// as if the kept text were searched again from its start after every removal: a
// removal can join the text before it and the text after it into a new `open`
// ("<!<!-- a -->-- b -->" loses both comments). An `open` with no `close` after it
// removes the rest of the stream.
//
// So `open` is matched on the kept text, and `close` on the incoming one. Kept
// characters that might still turn out to begin an `open` are held back; they go on
// only once no later removal can reach them, so the next stage never sees a
// character that this one takes back. Each character is held and passed on at most
// once, so the stage costs time linear in its input; runs of text without a marker go
// on, or are skipped, as a whole.
//
// `Next` has Push(std::u16string_view) and Finish().
template <class Next>
class StretchRemover {
 public:
  StretchRemover(const MarkerMatcher& open, const MarkerMatcher& close, Next& next)
      : open_(open), close_(close), next_(next) {}

  void Push(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size()) {
      if (skipping_) {
        at = SkipToClose(text, at);
      } else if (heldFrom_ == heldText_.size()) {
        at = PassToOpen(text, at);
      } else {
        Keep(text[at++]);
      }
    }
  }

  // What is held is kept text even when an unclosed `open` took the rest.
  void Finish() {
    PassOn(KeptLength());
    next_.Finish();
  }

 private:
  // Lengths count the kept text from the start of the stream.
  size_t KeptLength() const { return passed_ + (heldText_.size() - heldFrom_); }

  // The kept text's open state; what was passed on ends where no `open` begins.
  uint8_t KeptState() const { return heldFrom_ == heldText_.size() ? 0 : heldState_.back(); }

  // With nothing held, the kept text is the incoming text, so the text up to a
  // possible `open` goes on as a whole. Returns where to go on from.
  //
  // A run of characters that begin `open` just before the candidate is not settled:
  // a removal further on can restore the state they reached ("<<!-- a -->!--"
  // leaves "<" before "!--"), so from there every character goes through Keep,
  // until the stage holds nothing again. A candidate that is no `open` after all,
  // the common case ("<span" for "<script"), is passed over without holding
  // anything: once the state falls back to 0, all before it is settled; so is an
  // `open` found there (every tag, for "<").
  size_t PassToOpen(std::u16string_view text, size_t at) {
    const size_t candidate = open_.FindBegin(text, at);
    size_t settled = candidate;
    while (settled > at && open_.Begins(text[settled - 1])) --settled;
    if (settled == candidate) {
      uint8_t state = 0;
      size_t next = candidate;
      while (next < text.size()) {
        state = open_.Advance(state, text[next++]);
        if (state == 0 || state == open_.size()) break;
      }
      if (state == 0) {
        PassThrough(text.substr(at, next - at));
        return next;
      }
      if (state == open_.size() && next - candidate == open_.size()) {
        // `open` itself, begun from state 0: nothing before it can be restored.
        PassThrough(text.substr(at, candidate - at));
        skipping_ = true;
        closeState_ = 0;
        return next;
      }
    }
    PassThrough(text.substr(at, settled - at));
    size_t next = settled;
    do {
      Keep(text[next++]);
    } while (next < text.size() && !skipping_ && heldFrom_ != heldText_.size());
    return next;
  }

  void PassThrough(std::u16string_view text) {
    if (text.empty()) return;
    next_.Push(text);
    passed_ += text.size();
  }

  // Drops text up to the end of `close`; returns where to go on from.
  size_t SkipToClose(std::u16string_view text, size_t at) {
    while (at < text.size()) {
      if (closeState_ == 0) {
        at = close_.FindBegin(text, at);
        if (at == text.size()) break;
      }
      closeState_ = close_.Advance(closeState_, text[at++]);
      if (closeState_ == close_.size()) {
        skipping_ = false;
        break;
      }
    }
    return at;
  }

  void Keep(char16_t c) {
    const uint8_t state = open_.Advance(KeptState(), c);
    if (state == open_.size()) {
      // The kept text ends with `open`: its first characters are held, the last is
      // this one. Taking them back restores the state from before `open` began.
      const size_t held = heldText_.size() - (open_.size() - 1u);
      heldText_.resize(held);
      heldState_.resize(held);
      heldFloor_.resize(held);
      skipping_ = true;
      closeState_ = 0;
      return;
    }
    const size_t keptLength = KeptLength();
    if (state == 0) {
      // No `open` can begin in the kept text any more: all of it is settled.
      PassOn(keptLength);
      next_.Push(std::u16string_view(&c, 1));
      ++passed_;
      return;
    }
    // A removal of the `open` begun here cuts back to where it begins, and from
    // there as far as any removal could cut back from that length: everything
    // before that is settled.
    const size_t begin = keptLength + 1 - state;
    const size_t floor = begin == passed_ ? begin : heldFloor_[heldFrom_ + (begin - passed_) - 1];
    heldText_.push_back(c);
    heldState_.push_back(state);
    heldFloor_.push_back(floor);
    PassOn(floor);
  }

  // Passes on the held characters before kept length `length`.
  void PassOn(size_t length) {
    if (length > passed_) {
      next_.Push(std::u16string_view(heldText_).substr(heldFrom_, length - passed_));
      heldFrom_ += length - passed_;
      passed_ = length;
    }
    if (heldFrom_ == heldText_.size()) {
      heldText_.clear();
      heldState_.clear();
      heldFloor_.clear();
      heldFrom_ = 0;
    }
  }

  const MarkerMatcher& open_;
  const MarkerMatcher& close_;
  Next& next_;
  bool skipping_ = false;
  uint8_t closeState_ = 0;
  // Kept characters passed on to the next stage.
  size_t passed_ = 0;
  // From heldFrom_ on: the kept characters after the passed ones; for each, how
  // much of `open` the kept text ends with up to it, and the shortest length a later
  // removal could cut the kept text back to, seen from there.
  std::u16string heldText_;
  std::vector<uint8_t> heldState_;
  std::vector<size_t> heldFloor_;
  size_t heldFrom_ = 0;
};

}  // namespace topic_text
