#include <gtest/gtest.h>

#include <string>

#include "query/porter_stemmer.h"

namespace {

struct StemEqualCase {
  std::u16string first;
  std::u16string second;
  bool equal;
};

class StemEqualTable : public ::testing::TestWithParam<StemEqualCase> {};

TEST_P(StemEqualTable, ComparesStemsIgnoringCase) {
  const StemEqualCase& c = GetParam();
  const CPorterStemmer stemmer;
  EXPECT_EQ(stemmer.StemEqual(c.first, c.second), c.equal);
  EXPECT_EQ(stemmer.StemEqual(c.second, c.first), c.equal) << "the test must be symmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Words, StemEqualTable,
    ::testing::Values(
        // Stems differ only in case.
        StemEqualCase{u"Running", u"running", true},
        StemEqualCase{u"Hopping", u"hopped", true},
        // Capitals keep their endings, so their stems differ.
        StemEqualCase{u"RUNNING", u"running", false},
        StemEqualCase{u"Agreed", u"agreed", false},
        // Inflections of one word.
        StemEqualCase{u"running", u"runs", true},
        StemEqualCase{u"caresses", u"caress", true},
        StemEqualCase{u"ponies", u"pony", true},
        StemEqualCase{u"happy", u"happiness", true},
        StemEqualCase{u"relational", u"relate", true},
        StemEqualCase{u"connected", u"connecting", true},
        StemEqualCase{u"connection", u"connections", true},
        // -tion goes whole, so the noun and the verb part ways.
        StemEqualCase{u"connection", u"connected", false},
        // British and American spellings.
        StemEqualCase{u"organisation", u"organization", true},
        StemEqualCase{u"digitiser", u"digitizer", true},
        StemEqualCase{u"generalise", u"generalization", true},
        StemEqualCase{u"realise", u"realize", false},
        // Unrelated words and degenerate input.
        StemEqualCase{u"cats", u"dogs", false},
        StemEqualCase{u"s", u"", true},
        StemEqualCase{u"", u"", true}));

}  // namespace
