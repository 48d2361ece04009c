// Building the search set: the root file of a help set and, depth first, every CHM
// file merged into a table of contents of the set, each once.
#include <exception>
#include <optional>

#include "chm/chm_diagnosis.h"
#include "sitemap/merge_resolver.h"
#include "chmfile.h"
#include "engine/access_lock.h"
#include "engine/chm_parser.h"

#include "engine/file_facts_cache.h"
#include "engine/msits_url.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "query/syn_stop_handler.h"

namespace {

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.rfind(platform::kPathSeparator);
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// A contents path names the root relative to the named file's folder, in whatever
// letter case the help author used; Windows ignores the case, so do we.
std::u16string ExistingPathIgnoringCase(const std::u16string& path) {
  return platform::PathFromNative(platform::FindFileIgnoringCase(platform::PathToNative(path)));
}

// A sitemap path in one spelling whichever way the entry wrote it.
std::u16string SitemapSpelling(std::u16string path) {
  path = platform::ToLower(platform::Trim(path));
  platform::ReplaceAll(path, u'\\', u'/');
  if (!path.empty() && path.front() != u'/') path.insert(path.begin(), u'/');
  return path;
}

// The sitemap a merge walk reads in `chmPath`, in one spelling; an empty `sitemap`
// stands for the file's own contents file. Called under the access lock.
std::u16string SitemapReadBy(const std::u16string& chmPath, const std::u16string& sitemap) {
  std::u16string path = sitemap;
  if (path.empty()) {
    CHMFile file;
    if (file.Open(chmPath)) path = file.SitemapPathFromContentsFile();
  }
  return SitemapSpelling(path);
}

}  // namespace

bool CHMParser::HasChmExtension(std::u16string_view path) { return HasChmFileName(path); }

bool CHMParser::ValidateChmFile(const std::u16string& path) {
  if (!HasChmExtension(path)) return false;
  const bool exists = platform::IsExistingFile(platform::PathToNative(path));
  chmInfo.folder = FolderOf(path);
  return exists;
}

std::u16string CHMParser::RootPathFromContents(const std::u16string& namedPath,
                                               const std::u16string& contents) const {
  const size_t chm = contents.find(u".chm");
  if (chm == std::u16string::npos || chm == 0) return namedPath;
  std::u16string name = contents.substr(0, chm + 4);
  if (contents.front() == u'/') platform::ReplaceAll(name, u'/', u' ');
  name = platform::Trim(name);
  const size_t slash = namedPath.rfind(platform::kPathSeparator);
  const std::u16string folder =
      slash == std::u16string::npos ? std::u16string() : namedPath.substr(0, slash + 1);
  return ExistingPathIgnoringCase(platform::Trim(folder + name));
}

bool CHMParser::SetSearchSet(const std::u16string& path) {
  if (!ValidateChmFile(path)) return false;
  AccessLock::Guard guard(accessLock);
  std::u16string contents;
  {
    CHMFile file;
    if (!file.Open(path, KeptContainerVerdicts())) return false;
    contents = platform::ToLower(file.GetContentsFile());
  }
  mainChmPath = RootPathFromContents(path, contents);
  searchSet.clear();
  mergeNotes.clear();
  cutShortFiles.clear();
  searchSet.push_back({mainChmPath, u""});
  DiscoverMergedFiles(mainChmPath, u"");
  return true;
}

// An engine that keeps file facts takes the topic count of the file's table of
// contents from the same reading, for the searches to come; the search of a help
// set then does not read a large table of contents again right after the merge
// walk has.
void CHMParser::ReadMergeValues(const CHMFile& file, const std::u16string& path, const std::u16string& contentsPath,
                                std::vector<std::u16string>& values) {
  if (!fileFacts) {
    file.GetMergeValues(values, contentsPath);
    return;
  }
  std::optional<int32_t> topicCount;
  file.GetMergeValuesAndTopicCount(values, contentsPath, topicCount);
  platform::FileIdentity readFrom;
  if (!topicCount || !platform::IdentityOfDescriptor(file.GetDescriptor(), readFrom)) return;
  fileFacts->AddTopicCount(platform::PathToNative(path), contentsPath, readFrom, *topicCount);
}

void CHMParser::NoteWhetherCutShort(const CHMFile& file) {
  const ChmContainerFacts& facts = file.GetContainerFacts();
  if (!facts.IsCutShort()) return;
  for (const CutShortFile& known : cutShortFiles) {
    if (known.chmPath == file.GetChmPath()) return;
  }
  cutShortFiles.push_back({file.GetChmPath(), facts.fileBytes, facts.expectedBytes});
}

bool CHMParser::IsInSearchSet(const std::u16string& path) const {
  for (const SEARCHSETINFO& element : searchSet) {
    if (platform::EqualsNoCase(element.chmPath, path)) return true;
  }
  return false;
}

// Discovery reads each file right after adding it, so the element is the last one;
// a file read again for another of its sitemaps was noted the first time.
void CHMParser::NoteWhatOpened(const std::u16string& path, const CHMFile* file) {
  if (searchSet.empty() || searchSet.back().chmPath != path) return;
  searchSet.back().opened = file != nullptr;
  searchSet.back().hasFullTextIndex = file != nullptr && HasFullTextIndex(*file);
}

// `names` receives the file-system path each merge entry leads to, as the shared
// merge resolver finds it, so that hosts resolving the same entries name the same
// files. Returns the sitemap read, as SitemapReadBy gives it, from the same open.
std::u16string CHMParser::ReadMergedFiles(const std::u16string& path, const std::u16string& contentsPath,
                                          std::vector<std::u16string>& names,
                                          std::vector<std::u16string>& subContents) {
  names.clear();
  subContents.clear();
  std::vector<std::u16string> values;
  std::u16string sitemap = contentsPath;
  {
    AccessLock::Guard guard(accessLock);
    CHMFile file;
    const bool opened = file.Open(path, KeptContainerVerdicts());
    NoteWhatOpened(path, opened ? &file : nullptr);
    if (opened) {
      NoteWhetherCutShort(file);
      ReadMergeValues(file, path, contentsPath, values);
      if (sitemap.empty()) sitemap = file.SitemapPathFromContentsFile();
    }
  }
  for (const std::u16string& value : values) {
    const std::optional<MERGE_TARGET> target = ResolveMergeValue(path, value);
    if (!target) continue;
    names.push_back(target->chmPath);
    subContents.push_back(target->sitemapPath);
  }
  return SitemapSpelling(sitemap);
}

// Depth-first pre-order over an explicit stack rather than recursion, so that a
// chain of thousands of files merging one another cannot exhaust the call stack.
// Every table of contents of the set is read once: a file already in the set may
// still be merged with another of its sitemaps, whose merges count as well.
void CHMParser::DiscoverMergedFiles(const std::u16string& path, const std::u16string& contentsPath) {
  struct Frame {
    std::u16string path;
    std::vector<std::u16string> names;
    std::vector<std::u16string> subContents;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  std::vector<std::pair<std::u16string, std::u16string>> readSitemaps;
  const auto wasRead = [&](const std::u16string& file, const std::u16string& sitemap) {
    const std::u16string read = SitemapReadBy(file, sitemap);
    for (const auto& [readFile, readSitemap] : readSitemaps) {
      if (platform::EqualsNoCase(readFile, file) && readSitemap == read) return true;
    }
    return false;
  };
  const auto enter = [&](const std::u16string& file, const std::u16string& sitemap) {
    Frame frame;
    frame.path = file;
    readSitemaps.emplace_back(file, ReadMergedFiles(file, sitemap, frame.names, frame.subContents));
    stack.push_back(std::move(frame));
  };

  enter(path, contentsPath);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.names.size() || top.next >= top.subContents.size()) {
      stack.pop_back();
      continue;
    }
    const size_t i = top.next++;
    const std::u16string merging = top.path;
    const std::u16string sitemap = top.subContents[i];
    const std::u16string full = top.names[i];
    if (IsInSearchSet(full)) {
      // A file naming another table of contents inside itself is ordinary; naming a
      // file that is still being walked above it is a cycle.
      bool cycle = false;
      for (const Frame& frame : stack) cycle = cycle || platform::EqualsNoCase(frame.path, full);
      cycle = cycle && !platform::EqualsNoCase(merging, full);
      mergeNotes.push_back({cycle ? MergeNote::Kind::kCycle : MergeNote::Kind::kAlreadyInSet,
                            merging, full});
      if (!wasRead(full, sitemap)) enter(full, sitemap);
      continue;
    }
    if (!ValidateChmFile(full)) {
      const bool exists = platform::IsExistingFile(platform::PathToNative(full));
      mergeNotes.push_back({exists ? MergeNote::Kind::kNotChmFile : MergeNote::Kind::kMissingFile,
                            merging, full});
      continue;
    }
    searchSet.push_back({full, sitemap});
    enter(full, sitemap);  // `top` is not used past this point: the push may move it
  }
}

CHM_INFO CHMParser::GetChmInfo() {
  {
    AccessLock::Guard guard(accessLock);
    CHMFile file;
    if (file.Open(mainChmPath, KeptContainerVerdicts())) {
      chmInfo.chmPath = mainChmPath;
      chmInfo.defaultTopicUrl = msits_url::Build(mainChmPath, file.GetDefaultTopic());
      chmInfo.title = file.GetTitle();
      chmInfo.lcid = file.GetLcid();
      chmInfo.supportedFlags = GetSupportedFlags(chmInfo.lcid);
    }
  }
  return chmInfo;
}

void CHMParser::LoadSynonyms(uint32_t lcid, const std::u16string& synonymsPath) {
  if (synStopHandler && synStopHandler->GetLcid() == lcid) return;
  synStopHandler.reset();
  auto handler = std::make_unique<CSynStopHandler>();
  if (handler->Load(lcid, platform::PathToNative(synonymsPath))) synStopHandler = std::move(handler);
}

void CHMParser::DropSynonyms() { synStopHandler.reset(); }

void CHMParser::GetChmTitle(CHMTitleInformation& info) { ReadChmTitle(info); }

bool CHMParser::ReadChmTitle(CHMTitleInformation& info) {
  if (!ValidateChmFile(info.chmPath)) return false;
  // The file is closed before the unit is given back, like every other access.
  AccessLock::Guard guard(accessLock);
  CHMFile file;
  if (!file.Open(info.chmPath)) return false;
  NoteWhetherCutShort(file);
  info.title = file.GetTitle();
  return true;
}
