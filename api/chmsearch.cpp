#include "chmsearch.h"

#include <exception>

#include "api/chmsearch_impl.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"

std::u16string CCHMSearchImpl::GetSynonymsPath() {
  return platform::Trim(platform::PathFromNative(platform::ExecutableFolder())) +
         u"Resources/synonyms.xml";
}

CCHMSearch::CCHMSearch() : impl(new CCHMSearchImpl) {}

CCHMSearch::~CCHMSearch() {
  if (impl != nullptr && impl->DropReference()) delete impl;
  impl = nullptr;
}

CCHMSearch::CCHMSearch(const CCHMSearch& other) : impl(other.impl) { impl->AddReference(); }

CCHMSearch& CCHMSearch::operator=(const CCHMSearch& other) {
  if (impl == other.impl) return *this;
  other.impl->AddReference();
  if (impl->DropReference()) delete impl;
  impl = other.impl;
  return *this;
}

bool CCHMSearch::SetSearchCHMSet(CHM_PATH_INFO& pathInfo, CHM_INFO* info) {
  try {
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
  return !results.empty();
}
