/*
 * Writes the topics of one keyword lookup to standard output as JSON, tab-separated lines or
 * aligned columns. PrintLookupTopics picks the form, and all three read count and positions
 * through Occurrence, which needs at least one occurrence record in each topic. The plain form
 * passes over the topics beforehand to measure its columns.
 */
#include "cli/lookup_output.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/json_text.h"
#include "cli/text_layout.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"

namespace cli {
namespace {

using platform::Utf16ToUtf8;

// A lookup fills the occurrences of one keyword record, the first and only one.
const KEYWORD_OCC_INFO& Occurrence(const CSRTopicInfo& topic) { return topic.occurrences.front(); }

// Positions 3 and 17 with ", " give "3, 17". The separator goes in only once there is text, so
// none leads or trails, and a topic without positions gives an empty string.
std::string Positions(const CSRTopicInfo& topic, const char* separator) {
  std::string text;
  for (const uint16_t position : Occurrence(topic).positions) {
    if (!text.empty()) text += separator;
    text += std::to_string(position);
  }
  return text;
}

void PrintJson(const CSRTopicInfoArr& topics) {
  nlohmann::ordered_json out;
  // Created before the loop so that a lookup without hits still prints an empty list, which is how
  // JSON output reports that nothing was found.
  out["topics"] = nlohmann::ordered_json::array();
  for (const CSRTopicInfo& topic : topics.Topics()) {
    out["topics"].push_back({{"path", Utf16ToUtf8(topic.path)},
                             {"title", Utf16ToUtf8(topic.title)},
                             {"count", Occurrence(topic).count},
                             {"positions", Occurrence(topic).positions}});
  }
  std::cout << JsonText(out) << "\n";
}

void PrintTsv(const CSRTopicInfoArr& topics) {
  for (const CSRTopicInfo& topic : topics.Topics()) {
    // Positions are joined by spaces to stay within one tab-separated field. Without positions the
    // last tab is still written, so each line keeps four fields.
    std::cout << TsvField(topic.path) << "\t" << TsvField(topic.title) << "\t"
              << Occurrence(topic).count << "\t" << Positions(topic, " ") << "\n";
  }
}

// The member pointer lets one function measure either paths or titles. Widths are terminal columns
// of the printable text, not bytes, and an empty list gives 0.
size_t WidestColumn(const CSRTopicInfoArr& topics, std::u16string CSRTopicInfo::*field) {
  size_t width = 0;
  for (const CSRTopicInfo& topic : topics.Topics()) {
    width = std::max(width, DisplayColumns(PrintableText(topic.*field)));
  }
  return width;
}

// Aligned columns: path, title, then the weighted count (a title word counts 8)
// and the word positions.
void PrintPlain(const CSRTopicInfoArr& topics) {
  const size_t pathWidth = WidestColumn(topics, &CSRTopicInfo::path);
  // The cap keeps one long title from pushing the counts of all rows far right: with titles of 12
  // and 70 columns the column is 48 wide. Paths have no such cap.
  const size_t titleWidth = std::min<size_t>(WidestColumn(topics, &CSRTopicInfo::title), 48);
  for (const CSRTopicInfo& topic : topics.Topics()) {
    std::cout << PadRight(PrintableText(topic.path), pathWidth) << "  "
              << PadRight(OneLine(topic.title), titleWidth) << "  count " << Occurrence(topic).count;
    const std::string positions = Positions(topic, ", ");
    if (!positions.empty()) std::cout << "  positions " << positions;
    std::cout << "\n";
  }
}

}  // namespace

void PrintLookupTopics(const CSRTopicInfoArr& topics, OutputFormat format) {
  switch (format) {
    case OutputFormat::kJson:
      PrintJson(topics);
      return;
    case OutputFormat::kTsv:
      PrintTsv(topics);
      return;
    case OutputFormat::kPlain:
      PrintPlain(topics);
      return;
  }
}

}  // namespace cli
