// An engine that keeps file facts shares what its searches read of the topic
// tables with its later searches, and with every other such engine of the
// process, through the process's TopicTableStore.
#include <optional>

#include "chmfile.h"
#include "engine/chm_parser.h"
#include "engine/topic_table_store.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"

std::optional<KeptTopicTables> CHMParser::FindKeptTopicTables(
    const CHMFile& file, const SEARCHSETINFO& element, const std::optional<platform::FileIdentity>& openedAs) const {
  if (!fileFacts || !openedAs || !platform::DescriptorIsVersion(file.GetDescriptor(), *openedAs)) return std::nullopt;
  return KeptTopicTables(TopicTableStore::Shared().Find(platform::PathToNative(element.chmPath), *openedAs));
}

void CHMParser::KeepTopicTables(const CHMFile& file, const SEARCHSETINFO& element,
                                const std::optional<platform::FileIdentity>& openedAs,
                                std::optional<KeptTopicTables>& tables) const {
  if (!tables || !tables->HasAdditions() || !openedAs) return;
  // A file rewritten in place while it was read may have given bytes of both
  // versions.
  if (!platform::DescriptorIsVersion(file.GetDescriptor(), *openedAs)) return;
  TopicTableStore::Shared().Add(platform::PathToNative(element.chmPath), *openedAs, *tables);
}
