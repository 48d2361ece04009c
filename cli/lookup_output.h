// The forms of `chmsearch lookup`'s answer: the topics of one file that hold a
// keyword, with where in each the keyword occurs.
#pragma once

#include "cli/output_format.h"

class CSRTopicInfoArr;

namespace cli {

// Every topic of `topics` on standard output. Each topic holds the occurrences of
// exactly one keyword record, as a lookup fills them.
void PrintLookupTopics(const CSRTopicInfoArr& topics, OutputFormat format);

}  // namespace cli
