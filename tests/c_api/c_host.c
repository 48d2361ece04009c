/* A help viewer written in C: links libchmsearch.so only, chooses the help set of
 * argv[1], prints its description and the hits for argv[2], and checks what the
 * library answers on the way. Exit status 0 when every answer was as expected. */
#include <chmsearch_c.h>

#include <stdio.h>
#include <string.h>

/* Raised by the two check functions and read once at the end of main, where it decides the exit
   status. */
static int failures = 0;

/* Reports and counts a failed check but does not stop, so one run shows every mismatch. Callers
   must therefore cope with the bad value themselves, for instance with a null pointer. */
static void Expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "c_host: unexpected: %s\n", what);
    ++failures;
  }
}

static void ExpectStatus(chmsearch_status actual, chmsearch_status expected, const char* call) {
  if (actual != expected) {
    /* The casts make the arguments fit %d whatever integer type the status is. */
    fprintf(stderr, "c_host: %s gave %d (%s), expected %d (%s)\n", call, (int)actual,
            chmsearch_status_message(actual), (int)expected, chmsearch_status_message(expected));
    ++failures;
  }
}

static void PrintHelpSet(const chmsearch_help_set_info* info) {
  size_t i;
  /* printf cannot check its arguments against the format, so each number is cast to the unsigned
     long that %lu and %lX expect. */
  printf("title=%s lcid=%lu flags=0x%02lX files=%lu\n", info->title, (unsigned long)info->lcid,
         (unsigned long)info->supported_flags, (unsigned long)info->file_count);
  for (i = 0; i < info->file_count; ++i) printf("file %lu: %s\n", (unsigned long)(i + 1), info->files[i]);
}

static void PrintResults(const chmsearch_results* results) {
  size_t i;
  /* A null list has a count of zero, so this prints nothing after a failed search and needs no
     check of its own. */
  for (i = 0; i < chmsearch_results_count(results); ++i) {
    const chmsearch_result* hit = chmsearch_results_get(results, i);
    printf("%.3f %s [%s] %s | %s\n", hit->rank, hit->topic_title, hit->chm_title, hit->url, hit->summary);
  }
}

/* What a handle without a help set answers. */
static void CheckFreshHandle(chmsearch_handle* search) {
  chmsearch_results* results = NULL;
  const chmsearch_help_set_info* info = NULL;
  /* Needs a handle on which no set was ever chosen, which is why main calls this function before
     set_help_set. */
  ExpectStatus(chmsearch_search(search, "print", 0, &results), CHMSEARCH_ERROR_NO_HELP_SET, "search before a set");
  Expect(results == NULL, "results after a failed search");
  ExpectStatus(chmsearch_get_help_set_info(search, &info), CHMSEARCH_ERROR_NO_HELP_SET, "info before a set");
  ExpectStatus(chmsearch_set_help_set(search, NULL), CHMSEARCH_ERROR_INVALID_ARGUMENT, "set_help_set(NULL)");
  ExpectStatus(chmsearch_set_help_set(search, "missing.chm"), CHMSEARCH_ERROR_NOT_CHM_FILE, "missing file");
  /* There is still no help set here, because both attempts above were refused. The expected status
     thus also fixes the order of checks: a malformed query is reported before the missing set. */
  ExpectStatus(chmsearch_search(search, "\xFF", 0, &results), CHMSEARCH_ERROR_INVALID_ARGUMENT, "bad UTF-8");
}

static void CheckTitle(chmsearch_handle* search, const char* path) {
  char* title = NULL;
  ExpectStatus(chmsearch_get_title(search, path, &title), CHMSEARCH_OK, "get_title");
  if (title != NULL) printf("file title=%s\n", title);
  /* Reached with null if the call failed, which the free function accepts. */
  chmsearch_string_free(title);
}

static void CheckSearch(chmsearch_handle* search, const char* query) {
  chmsearch_results* results = NULL;
  const chmsearch_status status = chmsearch_search(search, query, CHMSEARCH_PREFIX_MATCH, &results);
  /* Nothing found is a success as well: the status is positive and a list, though an empty one, is
     still handed out. */
  Expect(status >= 0 && results != NULL, "a list from a successful search");
  printf("search \"%s\": %s\n", query, chmsearch_status_message(status));
  PrintResults(results);
  /* Each list is freed before `results` is passed on as the next out parameter; otherwise the only
     pointer to it would be lost. */
  chmsearch_results_free(results);

  /* The limit shortens the list but must not change the outcome, so the status of the full search
     above is the one expected here. */
  ExpectStatus(chmsearch_search_top(search, query, CHMSEARCH_PREFIX_MATCH, 1, &results), status, "search_top");
  Expect(results != NULL && chmsearch_results_count(results) <= 1, "at most one hit from search_top with 1");
  printf("best of %lu hits:\n", (unsigned long)chmsearch_results_total(results));
  PrintResults(results);
  chmsearch_results_free(results);

  /* Works only with a help file that does not contain this word. */
  ExpectStatus(chmsearch_search(search, "zebra", 0, &results), CHMSEARCH_NOTHING_FOUND, "search for zebra");
  Expect(results != NULL && chmsearch_results_count(results) == 0, "an empty list when nothing is found");
  chmsearch_results_free(results);
}

/* Exit status 2 means wrong usage, 1 a failed check or no handle, and 0 that all checks held. */
int main(int argc, char** argv) {
  chmsearch_handle* search = NULL;
  const chmsearch_help_set_info* info = NULL;
  if (argc != 3) {
    fprintf(stderr, "usage: c_host HELP.chm QUERY\n");
    return 2;
  }
  /* Compares the library loaded at run time with the header this program was compiled against. */
  Expect(strcmp(chmsearch_version(), CHMSEARCH_VERSION_STRING) == 0, "library and header versions agree");
  ExpectStatus(chmsearch_create(&search), CHMSEARCH_OK, "create");
  if (search == NULL) return 1;
  CheckFreshHandle(search);
  ExpectStatus(chmsearch_set_help_set(search, argv[1]), CHMSEARCH_OK, "set_help_set");
  ExpectStatus(chmsearch_get_help_set_info(search, &info), CHMSEARCH_OK, "get_help_set_info");
  if (info != NULL) {
    PrintHelpSet(info);
    /* The path belongs to `info`, so the title has to be read before the description is freed. */
    CheckTitle(search, info->chm_path);
  }
  chmsearch_help_set_info_free(info);
  CheckSearch(search, argv[2]);
  chmsearch_destroy(search);
  return failures == 0 ? 0 : 1;
}
