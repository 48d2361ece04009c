/*
 * Maps a POSIX locale name to a Windows language identifier through one constant table, and picks
 * the machine's default from the environment. A name is cut down to language and territory, looked
 * up whole, and then looked up by its language alone. Until the last step 0 means "no match"; only
 * the system default turns it into 1033, so its callers never see 0.
 */
#include "platform/system_locale.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

struct LocaleLcid {
  std::string_view name;  // language_TERRITORY, or a bare language as fallback
  uint32_t lcid;
};

// Names are compared exactly, case included. A territory without a row of its own ends at its
// language: "de_BE" is not listed, so it gets the 1031 of "de".
constexpr LocaleLcid kLocales[] = {
    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129},
    {"en_IE", 6153}, {"en_ZA", 7177}, {"en_IN", 16393}, {"de_DE", 1031}, {"de_CH", 2055},
    {"de_AT", 3079}, {"de_LU", 4103}, {"fr_FR", 1036}, {"fr_BE", 2060}, {"fr_CA", 3084},
    {"fr_CH", 4108}, {"fr_LU", 5132}, {"it_IT", 1040}, {"it_CH", 2064}, {"es_ES", 3082},
    {"es_MX", 2058}, {"es_AR", 11274}, {"es_CO", 9226}, {"es_CL", 13322}, {"pt_BR", 1046},
    {"pt_PT", 2070}, {"nl_NL", 1043}, {"nl_BE", 2067}, {"sv_SE", 1053}, {"sv_FI", 2077},
    {"da_DK", 1030}, {"nb_NO", 1044}, {"nn_NO", 2068}, {"no_NO", 1044}, {"fi_FI", 1035},
    {"is_IS", 1039}, {"pl_PL", 1045}, {"cs_CZ", 1029}, {"sk_SK", 1051}, {"hu_HU", 1038},
    {"ro_RO", 1048}, {"hr_HR", 1050}, {"sl_SI", 1060}, {"sr_RS", 3098}, {"bg_BG", 1026},
    {"ru_RU", 1049}, {"uk_UA", 1058}, {"be_BY", 1059}, {"el_GR", 1032}, {"tr_TR", 1055},
    {"he_IL", 1037}, {"ar_SA", 1025}, {"ar_EG", 3073}, {"fa_IR", 1065}, {"th_TH", 1054},
    {"vi_VN", 1066}, {"id_ID", 1057}, {"ms_MY", 1086}, {"et_EE", 1061}, {"lv_LV", 1062},
    {"lt_LT", 1063}, {"ca_ES", 1027}, {"eu_ES", 1069}, {"gl_ES", 1110}, {"hi_IN", 1081},
    {"zh_CN", 2052}, {"zh_SG", 4100}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_MO", 5124},
    {"ja_JP", 1041}, {"ko_KR", 1042},
    // A bare language picks its main country.
    {"en", 1033}, {"de", 1031}, {"fr", 1036}, {"it", 1040}, {"es", 3082}, {"pt", 2070},
    {"nl", 1043}, {"sv", 1053}, {"da", 1030}, {"nb", 1044}, {"fi", 1035}, {"pl", 1045},
    {"cs", 1029}, {"sk", 1051}, {"hu", 1038}, {"ro", 1048}, {"ru", 1049}, {"uk", 1058},
    {"el", 1032}, {"tr", 1055}, {"he", 1037}, {"ar", 1025}, {"th", 1054}, {"vi", 1066},
    {"zh", 2052}, {"ja", 1041}, {"ko", 1042}, {"bg", 1026}, {"hr", 1050}, {"sl", 1060},
};

uint32_t Lookup(std::string_view name) {
  for (const LocaleLcid& entry : kLocales) {
    if (entry.name == name) return entry.lcid;
  }
  return 0;
}

}  // namespace

uint32_t LcidFromLocaleName(std::string_view locale) {
  // Drop ".codeset" and "@modifier".
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  // Tested after the cut, so that "C.UTF-8" is caught as well as plain "C".
  if (locale.empty() || locale == "C" || locale == "POSIX") return 0;
  if (const uint32_t exact = Lookup(locale)) return exact;
  // Without an underscore find gives npos and substr keeps the whole name, so a bare language is
  // merely looked up twice.
  return Lookup(locale.substr(0, locale.find('_')));
}

uint32_t SystemDefaultLcid() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The first variable with a value decides, even when its locale is unknown: LC_ALL=C with
    // LANG=de_DE gives 1033, not 1031.
    const uint32_t lcid = LcidFromLocaleName(value);
    return lcid != 0 ? lcid : 1033;
  }
  return 1033;
}

}  // namespace platform
