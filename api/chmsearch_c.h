/* chmsearch C interface: full-text search over Compiled HTML Help (CHM) files for
 * hosts written in C and for bindings from other languages (ctypes, cffi, FFI).
 *
 * It offers what the C++ class CCHMSearch offers: a host names one CHM file, the
 * library finds the help set it belongs to (the master file and every CHM file
 * merged into its table of contents) and answers searches over all of its files.
 *
 * Conventions
 * - Strings in and out are UTF-8 and NUL-terminated. A string argument that is not
 *   well-formed UTF-8 is refused with CHMSEARCH_ERROR_INVALID_ARGUMENT, as is a
 *   NULL pointer where an object or string is required.
 * - Paths are file-system paths in UTF-8. The paths and URLs the library reports
 *   are built from the path a host passed, so a relative path gives relative ones.
 * - Every function that can fail returns a chmsearch_status. Negative values are
 *   errors; zero and positive values are successes. No C++ exception ever leaves
 *   this interface.
 * - A function with an out parameter sets it to NULL first, so a failed call never
 *   leaves an old or dangling pointer behind.
 * - Ownership: every object the library hands out is owned by the caller and has
 *   exactly one free function, named in its description. Free functions accept
 *   NULL. Strings reachable from a handed-out record live exactly as long as that
 *   record's owning object. Handed-out objects are independent of the handle that
 *   made them: they may be kept and freed after chmsearch_destroy.
 * - Records (chmsearch_help_set_info, chmsearch_result) are plain structs that the
 *   library allocates and the caller only reads, through pointers. Later versions
 *   may append members at their end; callers must not allocate, copy by value into
 *   arrays, or take sizeof of them for anything but reading.
 * - Threads: one handle is used by one thread at a time, like one CCHMSearch.
 *   Handed-out objects are immutable and may be read from any thread.
 */
#ifndef CHMSEARCH_C_H
#define CHMSEARCH_C_H

#include <stddef.h>
#include <stdint.h>

#define CHMSEARCH_VERSION_MAJOR 0
#define CHMSEARCH_VERSION_MINOR 1
#define CHMSEARCH_VERSION_PATCH 0
#define CHMSEARCH_VERSION_STRING "0.1.0"

#if defined(CHMSEARCH_BUILDING_LIBRARY)
#define CHMSEARCH_C_API __attribute__((visibility("default")))
#else
#define CHMSEARCH_C_API
#endif

#if defined(__cplusplus)
#define CHMSEARCH_NOEXCEPT noexcept
extern "C" {
#else
#define CHMSEARCH_NOEXCEPT
#endif

/* Search flags, the same bits as the SEARCH_* constants of the C++ interface. Bits
 * not listed here are ignored. chmsearch_help_set_info.supported_flags tells which
 * of them a host should offer for the help set's language. */
#define CHMSEARCH_PREFIX_MATCH 0x01u /* keywords match index words beginning with them */
#define CHMSEARCH_TITLES_ONLY 0x02u  /* only occurrences in topic titles count */
#define CHMSEARCH_STEMMING 0x04u     /* keywords match words with an equal stem */
#define CHMSEARCH_SYNONYMS 0x08u     /* terms are replaced by their synonym groups */
#define CHMSEARCH_STOP_WORDS 0x10u   /* stop words are dropped from the query */

typedef enum chmsearch_status {
  CHMSEARCH_OK = 0,
  /* chmsearch_search ran and no topic matched: a success, not an error. */
  CHMSEARCH_NOTHING_FOUND = 1,
  /* A NULL pointer where one is required, or a string that is not UTF-8. */
  CHMSEARCH_ERROR_INVALID_ARGUMENT = -1,
  /* The path is not an existing, readable file with a ".chm" name that opens as a
   * CHM file. */
  CHMSEARCH_ERROR_NOT_CHM_FILE = -2,
  /* The handle has no help set yet: call chmsearch_set_help_set first. */
  CHMSEARCH_ERROR_NO_HELP_SET = -3,
  CHMSEARCH_ERROR_OUT_OF_MEMORY = -4,
  /* An unexpected failure inside the library. */
  CHMSEARCH_ERROR_INTERNAL = -5,
  /* The path is not an existing, readable synonym and stop-word list with at least
   * one synonym group. */
  CHMSEARCH_ERROR_NOT_SYNONYM_LIST = -6
} chmsearch_status;

/* A search engine with at most one chosen help set. Opaque. */
typedef struct chmsearch_handle chmsearch_handle;

/* The chosen help set, described by its root (master) file. */
typedef struct chmsearch_help_set_info {
  const char* folder;            /* folder of the set's files, no trailing separator */
  const char* chm_path;          /* path of the root CHM file */
  const char* title;             /* its title */
  const char* default_topic_url; /* "mk:@MSITStore:" + chm_path + "::" + default topic */
  uint32_t lcid;                 /* its language identifier */
  uint32_t supported_flags;      /* CHMSEARCH_* flags to offer for that language */
  size_t file_count;             /* number of CHM files searched, at least 1 */
  const char* const* files;      /* their paths, file_count entries, the root first */
} chmsearch_help_set_info;

/* One hit of a search. */
typedef struct chmsearch_result {
  double rank;             /* greater than 0.2; higher is better */
  const char* topic_title; /* title of the topic */
  const char* chm_title;   /* title of the CHM file holding the topic */
  const char* url;         /* "mk:@MSITStore:" + CHM file path + "::/" + topic path */
  const char* summary;     /* short text from the topic page; "" when none */
} chmsearch_result;

/* The hits of one search in descending rank order. Opaque; read it with
 * chmsearch_results_count and chmsearch_results_get. */
typedef struct chmsearch_results chmsearch_results;

/* The library's version, "MAJOR.MINOR.PATCH"; a static string. Compare it with
 * CHMSEARCH_VERSION_STRING to learn which version a host was compiled against. */
CHMSEARCH_C_API const char* chmsearch_version(void) CHMSEARCH_NOEXCEPT;

/* A short English sentence for `status`, a chmsearch_status value; a static string.
 * The parameter is an int so that any number may be passed: one that is not a
 * status gives "Unknown status.". */
CHMSEARCH_C_API const char* chmsearch_status_message(int status) CHMSEARCH_NOEXCEPT;

/* Makes a handle without a help set into *out_handle. Free it with
 * chmsearch_destroy. */
CHMSEARCH_C_API chmsearch_status chmsearch_create(chmsearch_handle** out_handle) CHMSEARCH_NOEXCEPT;

/* Frees a handle made by chmsearch_create. NULL is allowed. */
CHMSEARCH_C_API void chmsearch_destroy(chmsearch_handle* handle) CHMSEARCH_NOEXCEPT;

/* Chooses the help set that the CHM file `chm_path` belongs to, and reads the
 * synonym and stop-word list for its language: the list named with
 * chmsearch_set_synonyms_file, else "Resources/synonyms.xml" in the folder of the
 * host program's executable when that file exists, else the list installed with
 * the library (<libdir>/../share/chmsearch/synonyms.xml). Without a usable list,
 * searches run without synonyms and stop words. On
 * CHMSEARCH_ERROR_NOT_CHM_FILE or CHMSEARCH_ERROR_INVALID_ARGUMENT the help set
 * chosen before (if any) stays chosen. On CHMSEARCH_ERROR_OUT_OF_MEMORY or
 * CHMSEARCH_ERROR_INTERNAL the handle has no help set afterwards. */
CHMSEARCH_C_API chmsearch_status chmsearch_set_help_set(chmsearch_handle* handle,
                                                        const char* chm_path) CHMSEARCH_NOEXCEPT;

/* Names the synonym and stop-word list (`path`, a "synonyms.xml" file) that the
 * next chmsearch_set_help_set reads, and every one after it; NULL returns to the
 * default list described there. The help set chosen already keeps its list. The
 * file is read once here to see that it is a list:
 * CHMSEARCH_ERROR_NOT_SYNONYM_LIST when it is not, and the list named before stays
 * named. */
CHMSEARCH_C_API chmsearch_status chmsearch_set_synonyms_file(chmsearch_handle* handle,
                                                             const char* path) CHMSEARCH_NOEXCEPT;

/* Whether files whose built-in full-text index is missing, empty or garbled are
 * searched through an index built from their own pages (`enabled` non-zero, the
 * default) or through their built-in index all the same (0). Such an index is
 * built on the first search that needs it and kept for the handle's lifetime. */
CHMSEARCH_C_API chmsearch_status chmsearch_set_own_index(chmsearch_handle* handle, int enabled) CHMSEARCH_NOEXCEPT;

/* Describes the chosen help set: *out_info receives a new record that the caller
 * frees with chmsearch_help_set_info_free. CHMSEARCH_ERROR_NO_HELP_SET when none
 * has been chosen. */
CHMSEARCH_C_API chmsearch_status chmsearch_get_help_set_info(
    const chmsearch_handle* handle, const chmsearch_help_set_info** out_info) CHMSEARCH_NOEXCEPT;

/* Frees a record from chmsearch_get_help_set_info. NULL is allowed. */
CHMSEARCH_C_API void chmsearch_help_set_info_free(const chmsearch_help_set_info* info) CHMSEARCH_NOEXCEPT;

/* The title of the CHM file `chm_path` (any CHM file; it need not belong to the
 * chosen help set, and none need be chosen). *out_title receives a new string that
 * the caller frees with chmsearch_string_free; it may be "" for a file without a
 * title. */
CHMSEARCH_C_API chmsearch_status chmsearch_get_title(chmsearch_handle* handle, const char* chm_path,
                                                     char** out_title) CHMSEARCH_NOEXCEPT;

/* Frees a string from chmsearch_get_title. NULL is allowed. */
CHMSEARCH_C_API void chmsearch_string_free(char* text) CHMSEARCH_NOEXCEPT;

/* Searches every file of the chosen help set for `query` (words separated by
 * spaces, phrases in double quotes) with `flags` (CHMSEARCH_* bits).
 * CHMSEARCH_OK: *out_results holds at least one hit. CHMSEARCH_NOTHING_FOUND:
 * *out_results holds none. Either way *out_results is a new list that the caller
 * frees with chmsearch_results_free, so a host may treat every status >= 0 alike.
 * On an error *out_results is NULL and the chosen help set stays chosen. */
CHMSEARCH_C_API chmsearch_status chmsearch_search(chmsearch_handle* handle, const char* query,
                                                  uint32_t flags,
                                                  chmsearch_results** out_results) CHMSEARCH_NOEXCEPT;

/* Like chmsearch_search, for hosts that show one page of hits: *out_results holds
 * only the best `max_results` hits (all of them when it is 0), in descending rank
 * order, and only those are given summaries, which saves reading the pages of hits
 * never shown. chmsearch_results_total tells how many hits there are in all.
 * Statuses, ownership and errors as for chmsearch_search: CHMSEARCH_OK when a hit
 * was found (the list then holds at least one), CHMSEARCH_NOTHING_FOUND when none. */
CHMSEARCH_C_API chmsearch_status chmsearch_search_top(chmsearch_handle* handle, const char* query,
                                                      uint32_t flags, size_t max_results,
                                                      chmsearch_results** out_results) CHMSEARCH_NOEXCEPT;

/* Number of hits in `results`; 0 for NULL. */
CHMSEARCH_C_API size_t chmsearch_results_count(const chmsearch_results* results) CHMSEARCH_NOEXCEPT;

/* Number of hits the search that made `results` found: for chmsearch_search_top
 * also those beyond its limit, for chmsearch_search the count. 0 for NULL. */
CHMSEARCH_C_API size_t chmsearch_results_total(const chmsearch_results* results) CHMSEARCH_NOEXCEPT;

/* The hit at `index` (0 is the best), owned by `results`; NULL when `results` is NULL
 * or `index` is not below the count. */
CHMSEARCH_C_API const chmsearch_result* chmsearch_results_get(const chmsearch_results* results,
                                                              size_t index) CHMSEARCH_NOEXCEPT;

/* Frees a list from chmsearch_search or chmsearch_search_top and every hit in it.
 * NULL is allowed. */
CHMSEARCH_C_API void chmsearch_results_free(chmsearch_results* results) CHMSEARCH_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* CHMSEARCH_C_H */
