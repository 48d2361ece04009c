// One topic's strings as the topic tables give them.
#pragma once

#include <string>

// The title and path ResolveTopic gives.
struct ResolvedTopic {
  std::u16string title;
  std::u16string path;
};
