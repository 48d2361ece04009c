// Searches over help sets compiled with chmcmd, through the exported class.
#include <gtest/gtest.h>

#include <algorithm>

#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::FixtureTopic;
using testing_support::TempDir;

// Runs whole searches against real compiled help files and checks ranking, phrases, flags,
// summaries, merging with earlier results and progress reports. SearchTest compiles one guide of
// eight short pages before each test and selects it. Its tests then query through Run and reduce
// the results to file names or ranks. MergedSearchTest compiles several files into one folder and
// searches them as a single set. The expected hits depend on the exact wording of the pages, so a
// changed sentence can alter tests far from it.
std::u16string W(const std::string& text) { return platform::Utf8ToUtf16(text); }
std::string N(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// Page bodies open with a heading and put every sentence on a line of its own, as
// real pages do.
FixtureTopic Topic(const std::string& file, const std::string& title, const std::string& text) {
  // The title is repeated in the heading and in the closing sentence, so a title word is also a
  // body word of its page. The closing sentence also puts the word "page" on each page.
  return {file, title,
          "\n<h1>" + title + "</h1>\n<p>" + text + "</p>\n<p>This sentence closes the page about " + title +
              ".</p>\n"};
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureChm chm;
    chm.name = "guide";
    chm.title = "Guide";
    // Some words are shared on purpose: "network" stands on the first three pages, "printer" on
    // the first two, and "margins" in one title and in the text of another page.
    chm.topics = {
        Topic("inorder.htm", "First", "Connect the network printer to the office switch and wait a little while."),
        Topic("reverse.htm", "Second", "The printer needs a cable before the network can see it at all."),
        Topic("single.htm", "Third", "Open the network settings window to change your address now."),
        Topic("setup.htm", "Fourth", "Use page setup to choose the paper size for every document."),
        Topic("apart.htm", "Fifth", "Each page needs a careful setup of fonts and colours here."),
        Topic("stems.htm", "Sixth", "The report was printed yesterday and it prints in colour easily."),
        Topic("titled.htm", "Margins explained", "Here we talk about borders around the text of pages."),
        Topic("body.htm", "Seventh", "The margins of a document can be narrow or wide as you like."),
    };
    guide = CompileChm(dir.path(), chm).string();
    // A fatal failure in SetUp keeps the test body from running, so no test searches without a
    // selected set.
    ASSERT_TRUE(Select(guide));
  }

  bool Select(const std::string& path) {
    CHM_PATH_INFO pathInfo{W(path)};
    CHM_INFO info;
    return search.SetSearchCHMSet(pathInfo, &info);
  }

  // The vector starts empty on each call and the returned flag is dropped, so callers judge a
  // query by its hits alone.
  std::vector<RESULTS_SET> Run(const std::string& query, uint32_t flags = 0) {
    std::vector<RESULTS_SET> results;
    search.Search({W(query), flags, 0, 0, u"", false}, results);
    return results;
  }

  // "file:rank" of every hit, in result order.
  static std::vector<std::string> Files(const std::vector<RESULTS_SET>& results) {
    std::vector<std::string> files;
    for (const RESULTS_SET& r : results) {
      const std::string url = N(r.url);
      // The last separator is taken and its three characters skipped: "guide.chm::/setup.htm"
      // gives "setup.htm".
      files.push_back(url.substr(url.rfind("::/") + 3));
    }
    return files;
  }

  static double RankOf(const std::vector<RESULTS_SET>& results, const std::string& file) {
    for (const RESULTS_SET& r : results) {
      // With the separator in the suffix, only the whole topic path matches, not a longer file
      // name with the same ending. A page that was not hit gives 0.0 below.
      if (N(r.url).ends_with("::/" + file)) return r.rank;
    }
    return 0.0;
  }

  // Members are destroyed in reverse order, so the search object goes before the folder that holds
  // its file.
  TempDir dir;
  std::string guide;
  CCHMSearch search;
};

TEST_F(SearchTest, AllWordsInOrderRankAboveOutOfOrderAboveOneWord) {
  const auto results = Run("network printer");
  const double inOrder = RankOf(results, "inorder.htm");
  const double reversed = RankOf(results, "reverse.htm");
  const double single = RankOf(results, "single.htm");
  EXPECT_GT(inOrder, reversed);
  EXPECT_GT(reversed, single);
  // A page that was not found would have rank 0.0, so this check together with the two above also
  // proves that all three pages were hit.
  EXPECT_GT(single, 0.2);
  EXPECT_EQ(Files(results).front(), "inorder.htm");
}

TEST_F(SearchTest, ResultsCarryTitlesUrlsAndDescendingRanks) {
  const auto results = Run("network");
  ASSERT_EQ(results.size(), 3u);
  for (size_t i = 1; i < results.size(); ++i) EXPECT_GE(results[i - 1].rank, results[i].rank);
  for (const RESULTS_SET& r : results) {
    EXPECT_EQ(r.chmTitle, u"Guide");
    EXPECT_TRUE(N(r.url).starts_with("mk:@MSITStore:" + guide + "::/")) << N(r.url);
    EXPECT_FALSE(r.topicTitle.empty());
    EXPECT_GT(r.rank, 0.2);
  }
}

TEST_F(SearchTest, QuotedPhraseNeedsAdjacentWords) {
  EXPECT_EQ(Files(Run("\"page setup\"")), std::vector<std::string>{"setup.htm"});
  // On apart.htm three words stand between "page" and "setup". Finding it here shows that the
  // quoted query left it out for the gap and not for a missing word. Other pages may match too,
  // because "page" is on all of them.
  const auto words = Files(Run("page setup"));
  EXPECT_NE(std::find(words.begin(), words.end(), "apart.htm"), words.end());
}

TEST_F(SearchTest, TitlesOnlyLooksAtTitles) {
  const auto everywhere = Files(Run("margins"));
  EXPECT_EQ(everywhere.size(), 2u);
  // body.htm has the word in its text only and drops out.
  EXPECT_EQ(Files(Run("margins", SEARCH_TITLES_ONLY)), std::vector<std::string>{"titled.htm"});
}

TEST_F(SearchTest, StemmingFindsOtherFormsOfTheWord) {
  // No page contains "printing" itself, so without the flag there is nothing to find. With it,
  // "printed" and "prints" on stems.htm match, while the pages that only have "printer" do not.
  EXPECT_TRUE(Run("printing").empty());
  EXPECT_EQ(Files(Run("printing", SEARCH_STEMMING)), std::vector<std::string>{"stems.htm"});
  EXPECT_EQ(Files(Run("printed")), std::vector<std::string>{"stems.htm"});
  // The prefix covers "printer" on two pages and "printed" on the third. The names are sorted
  // because the ranking of these hits is not what is tested.
  auto prefixed = Files(Run("printe", SEARCH_PREFIX_MATCH));
  std::sort(prefixed.begin(), prefixed.end());
  EXPECT_EQ(prefixed, (std::vector<std::string>{"inorder.htm", "reverse.htm", "stems.htm"}));
}

TEST_F(SearchTest, QueriesWithoutKeywordsFindNothing) {
  // In turn: nothing, blanks, punctuation, an empty phrase and a word that no page has.
  for (const char* query : {"", "   ", "...", "\"\"", "zzyzx"}) EXPECT_TRUE(Run(query).empty()) << query;
}

TEST_F(SearchTest, EarlierResultsStayAndAreMergedByRank) {
  std::vector<RESULTS_SET> results;
  // The ranks 4.9 and 0.3 are chosen so that the two new "printer" hits have to land between the
  // earlier results. The first of these names a real page of the guide, the second a file that
  // this test never creates.
  results.push_back({u"Old", u"Old topic", u"mk:@MSITStore:" + W(guide) + u"::/single.htm", u"", 4.9, 7});
  results.push_back({u"Old", u"Gone", u"mk:@MSITStore:" + W(dir.path().string()) + u"/gone.chm::/x.htm", u"stale",
                     0.3, 0});
  ASSERT_TRUE(search.Search({u"printer", 0, 0, 0, u"", false}, results));
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results.front().topicTitle, u"Old topic");
  EXPECT_EQ(results.back().topicTitle, u"Gone");
  for (size_t i = 1; i < results.size(); ++i) EXPECT_GE(results[i - 1].rank, results[i].rank);
  // Every summary is made anew; one whose page cannot be read becomes empty.
  EXPECT_EQ(results.front().reserved, 7);
  // This page does not contain "printer", yet a summary is made for it from its own text.
  EXPECT_NE(N(results.front().summary).find("network settings"), std::string::npos) << N(results.front().summary);
  EXPECT_EQ(results.back().summary, u"");
  // A search that finds nothing still reports the vector is not empty.
  EXPECT_TRUE(search.Search({u"zzyzx", 0, 0, 0, u"", false}, results));
  EXPECT_EQ(results.size(), 4u);
}

TEST_F(SearchTest, SummaryIsTheLineWithTheMostQueryWords) {
  const auto results = Run("cable network");
  // Using at makes an empty result an exception, which the test framework reports as a failure,
  // where plain indexing would be undefined.
  const std::string summary = N(results.at(0).summary);
  // Only this page has both words, and they share one line, so that line beats the heading and the
  // closing sentence, which have neither.
  EXPECT_EQ(Files(results).front(), "reverse.htm");
  EXPECT_NE(summary.find("The printer needs a cable"), std::string::npos) << summary;
}

TEST_F(SearchTest, AssignedFacadesShareTheSearchSet) {
  CCHMSearch other;
  std::vector<RESULTS_SET> results;
  // Without a set the search reports false. The same query succeeds after the assignment, so the
  // set must have come from the other object.
  EXPECT_FALSE(other.Search({u"network", 0, 0, 0, u"", false}, results));
  other = search;
  EXPECT_TRUE(other.Search({u"network", 0, 0, 0, u"", false}, results));
}

// Merged help sets: p merges q and r; hits of equal rank keep the set's order.
class MergedSearchTest : public ::testing::Test {
 protected:
  static FixtureChm Part(const std::string& name, std::vector<std::string> merges) {
    FixtureChm chm;
    chm.name = name;
    chm.title = "Part " + name;
    // All parts carry the same sentence, so their hits tie in rank and only the order of the files
    // in the set can decide.
    chm.topics = {Topic(name + "_a.htm", "Topic " + name, "The lighthouse keeper writes a log entry every night.")};
    chm.merges = std::move(merges);
    return chm;
  }

  std::vector<std::string> Search(const std::string& root) {
    CCHMSearch search;
    CHM_PATH_INFO pathInfo{W(root)};
    CHM_INFO info;
    EXPECT_TRUE(search.SetSearchCHMSet(pathInfo, &info));
    std::vector<RESULTS_SET> results;
    search.Search({u"lighthouse", 0, 0, 0, u"", false}, results);
    std::vector<std::string> out;
    for (const RESULTS_SET& r : results) out.push_back(N(r.chmTitle) + "|" + N(r.topicTitle));
    return out;
  }

  // All parts of a test go into this one folder, since the merge entries name the other files
  // without a path.
  TempDir dir;
};

TEST_F(MergedSearchTest, HitsComeFromEveryFileInSetOrder) {
  // The merged files do not exist yet when this one is compiled. They have to be there by the time
  // the set is selected.
  const auto p = CompileChm(dir.path(), Part("p", {"q.chm::/q.hhc", "r.chm::/r.hhc"}));
  CompileChm(dir.path(), Part("q", {}));
  CompileChm(dir.path(), Part("r", {}));
  EXPECT_EQ(Search(p.string()), (std::vector<std::string>{"Part p|Topic p", "Part q|Topic q", "Part r|Topic r"}));
}

TEST_F(MergedSearchTest, MissingFileInTheMiddleIsSkipped) {
  const auto p = CompileChm(dir.path(), Part("p", {"q.chm::/q.hhc", "r.chm::/r.hhc"}));
  // The first file still names q.chm, which is not there. The hit from r shows that the files
  // after the gap are still searched.
  CompileChm(dir.path(), Part("r", {}));
  EXPECT_EQ(Search(p.string()), (std::vector<std::string>{"Part p|Topic p", "Part r|Topic r"}));
}

TEST_F(MergedSearchTest, ProgressIsReportedPerFileThenForSummaries) {
  const auto p = CompileChm(dir.path(), Part("p", {"q.chm::/q.hhc", "r.chm::/r.hhc"}));
  CompileChm(dir.path(), Part("q", {}));
  CompileChm(dir.path(), Part("r", {}));
  // The engine class is used directly because the observer is set on it.
  CHMParser engine;
  ASSERT_TRUE(engine.SetSearchSet(W(p.string())));
  std::vector<std::string> reports;
  engine.SetProgressObserver([&](const CHMParser::SearchProgress& progress) {
    reports.push_back(std::to_string(progress.filesSearched) + "/" + std::to_string(progress.fileCount) +
                      (progress.summarizing ? " summaries" : ""));
  });
  std::vector<RESULTS_SET> results;
  engine.Search({u"lighthouse", 0, 0, 0, u"", false}, results);
  EXPECT_EQ(reports, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3", "3/3 summaries"}));
  reports.clear();
  // Earlier results get their summaries made again, so the vector has to be empty for the next
  // search to have nothing to summarize.
  results.clear();
  engine.Search({u"nowhere", 0, 0, 0, u"", false}, results);
  // Without hits the final summaries report is not sent, but each file is still counted.
  EXPECT_EQ(reports, (std::vector<std::string>{"0/3", "1/3", "2/3", "3/3"}));
}

}  // namespace
