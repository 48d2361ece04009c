// Cutting a page's text after the end of its document, so that whatever a page
// carries after "</html>" (trailing bytes of the stored element, a second document)
// does not reach the body extraction.
#include <algorithm>

#include "topics/chm_intruder.h"
#include "topics/marker_search.h"

void CHMIntruder::CutAfterDocumentEnd(std::u16string& text) { text.resize(DocumentLength(text)); }

size_t CHMIntruder::DocumentLength(std::u16string_view text) {
  const size_t end = topic_text::FindMarker(text, kDocumentEnd);
  // A marker at the very start is not a document's end: nothing was before it.
  if (end == std::u16string_view::npos || end == 0) return text.size();

  size_t next = end + kDocumentEnd.size();
  while (next < text.size() && text[next] == u' ') ++next;
  if (next >= text.size()) return text.size();
  if (text[next] == u'>') return next + 1;
  // "</html" not closed by ">" ("</htmlx", a name that only begins like it): the
  // document ends one character after the next "</html", whatever that character is.
  const size_t later = topic_text::FindMarker(text, kDocumentEnd, next);
  if (later == std::u16string_view::npos) return text.size();
  return std::min(text.size(), later + kDocumentEnd.size() + 1);
}
