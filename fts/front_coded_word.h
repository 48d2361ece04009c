// The words of a word tree node are front-compressed: each entry keeps the first
// bytes of the word before it and adds its own. This holds the word rebuilt so far.
#pragma once

#include <string>
#include <string_view>

class FrontCodedWord {
 public:
  void Reset() { word_.clear(); }

  // Keeps the first `shared` bytes and appends `stored`. False, the word unchanged,
  // when the entry claims to share more bytes than the previous word has: the
  // entry is damaged and nothing it says can be trusted.
  [[nodiscard]] bool Apply(size_t shared, std::string_view stored) {
    if (shared > word_.size()) return false;
    word_.resize(shared);
    word_.append(stored);
    return true;
  }

  const std::string& bytes() const { return word_; }

 private:
  // Grows as needed, so words of any length the entry format allows (up to 509
  // bytes) rebuild without truncation.
  std::string word_;
};
