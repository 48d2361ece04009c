// One topic's strings as the topic tables give them.
#pragma once

#include <string>

// The title and path ResolveTopic gives, and the path lower-cased (A-Z only): the
// form topics are found by in a topic set.
struct ResolvedTopic {
  std::u16string title;
  std::u16string path;
  std::u16string pathKey;
};
