/*
 * Judges a file's word encoding from the words of its nodes and decodes by that judgement. Learn
 * settles the state once; IsLeadByte and Widen then follow it. While it is unsettled, no byte
 * counts as a lead byte.
 */
#include "fts/index_word_encoding.h"

#include "chmfile.h"

#include "fts/word_tree_node.h"
#include "platform/code_page.h"
#include "platform/wide_string.h"

void IndexWordEncoding::Learn(const WordTreeNode& node) {
  if (IsSettled()) return;
  // A copy is walked, so the caller's node stays at its entry for the descent that follows.
  WordTreeNode words = node;
  FrontCodedWord word;
  bool anyNonAscii = false;
  while (words.NextWord(word)) {
    if (!platform::HasNonAscii(word.bytes())) continue;
    if (file_ != nullptr && file_->StringsInCodePage()) {
      state_ = State::kCodePage;
      return;
    }
    anyNonAscii = true;
    if (!platform::IsValidUtf8(word.bytes())) {
      state_ = State::kCodePage;
      return;
    }
  }
  if (anyNonAscii) state_ = State::kUtf8;
}

bool IndexWordEncoding::IsLeadByte(uint8_t byte) const {
  return state_ == State::kCodePage && platform::IsLeadByte(codePage_, byte);
}

const std::u16string& IndexWordEncoding::Widen(std::string_view bytes) {
  if (platform::HasNonAscii(bytes)) {
    text_ = IsUtf8() ? platform::Utf8ToUtf16(bytes) : platform::DecodeCodePage(bytes, codePage_);
    return text_;
  }
  text_.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) text_[i] = static_cast<char16_t>(bytes[i]);
  return text_;
}
