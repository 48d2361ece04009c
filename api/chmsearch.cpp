/*
 * Forwards host calls to a reference-counted CCHMSearchImpl, whose engine does the searching and
 * title reading. Copied facades hold the same pointer, so a help set chosen through one is what
 * the others search. The synonym list's path is also picked here.
 */
#include "chmsearch.h"

#include <exception>

#include "api/chmsearch_impl.h"
#include "platform/file_system.h"
#include "platform/module_location.h"
#include "platform/wide_string.h"

// On this platform the data folder installed with the library stands in for the
// Resources folder of a host that has none of its own.
std::u16string CCHMSearchImpl::GetSynonymsPath() {
  const std::u16string besideProgram =
      platform::Trim(platform::PathFromNative(platform::ExecutableFolder())) + u"Resources/synonyms.xml";
  if (platform::IsExistingFile(platform::PathToNative(besideProgram))) return besideProgram;
  const std::string installed = platform::InstalledDataFolder();
  // Without an installed folder the first path is returned although no file was found there.
  return installed.empty() ? besideProgram : platform::PathFromNative(installed + "synonyms.xml");
}

CCHMSearch::CCHMSearch() : impl(new CCHMSearchImpl) {}

CCHMSearch::~CCHMSearch() {
  if (impl != nullptr && impl->DropReference()) delete impl;
  impl = nullptr;
}

CCHMSearch::CCHMSearch(const CCHMSearch& other) : impl(other.impl) { impl->AddReference(); }

CCHMSearch& CCHMSearch::operator=(const CCHMSearch& other) {
  // Also true for two facades already sharing one implementation, whose count must then stay
  // unchanged.
  if (impl == other.impl) return *this;
  other.impl->AddReference();
  if (impl->DropReference()) delete impl;
  impl = other.impl;
  return *this;
}

bool CCHMSearch::SetSearchCHMSet(CHM_PATH_INFO& pathInfo, CHM_INFO* info) {
  try {
    // Filled locally so that a refused file leaves the caller's record untouched.
    CHM_INFO current;
    if (!impl->ChooseHelpSet(pathInfo.chmPath, current)) return false;
    if (info != nullptr) *info = current;
    return true;
  } catch (...) {
    return false;
  }
}

void CCHMSearch::GetCHMTitle(CHMTitleInformation& info) { impl->Engine().GetChmTitle(info); }

bool CCHMSearch::Search(SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& results) {
  impl->Engine().Search(std::move(attributes), results);
  // Hits already in the vector count too, so true does not prove this search found any.
  return !results.empty();
}
