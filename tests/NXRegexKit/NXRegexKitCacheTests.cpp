/*
 * Tests the caching behind the regex calls from outside, by counting pattern compilations and text
 * conversions around a run of calls. Two stores are involved: compiled patterns, looked up by
 * pattern text plus options and grouped into sets, and converted texts, held in a limited number
 * of buffers. The early tests assert exact count differences, so the order of calls inside them
 * matters. The later ones look at results instead, because remembered search state, texts edited
 * in place and several threads at once must not alter what a call returns.
 */
#include "NXRegexKitCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "NXRegexKit.h"

namespace {

using K = NXRegexKitAdditions;
using Strings = std::vector<std::string>;

// Clearing before the body gives it empty caches whatever ran earlier in the process; a leftover
// pattern or buffer would shift the counts and the eviction order.
class NXRegexKitCache : public ::testing::Test {
protected:
    void SetUp() override { K::clearStringCache(); }
    void TearDown() override { K::clearStringCache(); }

    // Clearing the caches does not reset this count, so a test takes a reading first and compares
    // differences.
    static std::uint64_t compiles() { return nxre_cacheStatistics().compiles; }
    static std::uint64_t conversions() { return nxre_cacheStatistics().conversions; }
};

TEST_F(NXRegexKitCache, SamePatternTextIsCompiledOnce) {
    const std::uint64_t before = compiles();
    const std::string first = "(\\d+)-(\\d+)";
    const std::string second(first.begin(), first.end());  // another object, same text
    EXPECT_TRUE(K::isMatchedByRegex("10-20", first));
    EXPECT_EQ(K::stringByMatching("10-20", second, 2), "20");
    // The first search and the capture lookup share one compilation, although they are different
    // operations and were given different string objects.
    EXPECT_EQ(compiles() - before, 1u);
    // Other options are another compiled pattern.
    EXPECT_TRUE(
        K::isMatchedByRegex("10-20", first, UREGEX_CASE_INSENSITIVE, NXRange{0, NXUIntegerMax}, nullptr));
    EXPECT_EQ(compiles() - before, 2u);
}

TEST_F(NXRegexKitCache, FifthPatternOfOneSetReplacesTheLeastRecentlyUsed) {
    std::vector<std::string> sameSet;
    const unsigned set = nxre_cacheSetOfRegex("p0", 0);
    // Tries p0, p1, p2 and so on until five patterns fall into the set of p0. p0 itself is always
    // the first one found, so sameSet[0] is "p0".
    for (int i = 0; sameSet.size() < 5; ++i) {
        std::string pattern = "p" + std::to_string(i);
        if (nxre_cacheSetOfRegex(pattern, 0) == set) sameSet.push_back(pattern);
    }
    // Four patterns fill the set without pushing any out. Using them in index order also fixes
    // their age, with sameSet[0] the oldest until the next line touches it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(K::isRegexValid(sameSet[i]));
    EXPECT_TRUE(K::isRegexValid(sameSet[0]));  // now the most recently used; sameSet[1] is the oldest
    const std::uint64_t before = compiles();
    EXPECT_TRUE(K::isRegexValid(sameSet[4]));
    EXPECT_EQ(compiles() - before, 1u);
    EXPECT_FALSE(nxre_isRegexCached(sameSet[1], 0));
    for (int i : {0, 2, 3, 4}) EXPECT_TRUE(nxre_isRegexCached(sameSet[i], 0)) << sameSet[i];

    // A hit must leave the count at 1. Only the evicted sameSet[1] costs a second compilation.
    EXPECT_TRUE(K::isRegexValid(sameSet[0]));
    EXPECT_EQ(compiles() - before, 1u);
    EXPECT_TRUE(K::isRegexValid(sameSet[1]));  // compiled again
    EXPECT_EQ(compiles() - before, 2u);
}

TEST_F(NXRegexKitCache, ClearingCompilesAndConvertsAgain) {
    const std::string text = "alpha beta";
    EXPECT_TRUE(K::isMatchedByRegex(text, "beta"));
    const std::uint64_t compiled = compiles();
    const std::uint64_t converted = conversions();
    // The repeated search needs neither a compilation nor a conversion, which sets the baseline
    // for the clearing below.
    EXPECT_TRUE(K::isMatchedByRegex(text, "beta"));
    EXPECT_EQ(compiles(), compiled);
    EXPECT_EQ(conversions(), converted);

    K::clearStringCache();
    EXPECT_FALSE(nxre_isRegexCached("beta", 0));
    EXPECT_TRUE(K::isMatchedByRegex(text, "beta"));
    EXPECT_EQ(compiles(), compiled + 1);
    EXPECT_EQ(conversions(), converted + 1);

    // Flushing by text drops the conversion but keeps the compiled pattern, so only the conversion
    // count goes up in the next search.
    K::flushCachedRegexData(text);
    EXPECT_EQ(K::rangeOfRegex(text, "beta"), (NXRange{6, 4}));
    EXPECT_EQ(compiles(), compiled + 1);
    EXPECT_EQ(conversions(), converted + 2);
}

TEST_F(NXRegexKitCache, LongStringsShareFourConversionBuffers) {
    std::vector<std::string> texts;
    // The texts have equal length and differ only in their letter, so a mix-up of buffers shows in
    // the captured last character. The emoji sits at unit 3000 and takes two UTF-16 units.
    for (char c : {'a', 'b', 'c', 'd', 'e'}) texts.push_back(std::string(3000, c) + "😀" + c);
    const std::uint64_t before = conversions();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(K::rangeOfRegex(texts[0], "😀"), (NXRange{3000, 2}));
        EXPECT_EQ(K::componentsMatchedByRegex(texts[0], "😀(.)", 1), Strings{"a"});
    }
    // Twenty searches with two different patterns used a single conversion of texts[0].
    EXPECT_EQ(conversions() - before, 1u);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(K::isMatchedByRegex(texts[i], "😀"));
    EXPECT_EQ(conversions() - before, 4u);
    EXPECT_TRUE(K::isMatchedByRegex(texts[4], "😀"));  // takes the buffer of texts[0]
    // texts[1] is still held, so the count stays at 5: four for the first four texts and one for
    // texts[4].
    EXPECT_TRUE(K::isMatchedByRegex(texts[1], "😀"));
    EXPECT_EQ(conversions() - before, 5u);
    // texts[0] lost its buffer above and must be converted a sixth time.
    EXPECT_EQ(K::stringByMatching(texts[0], ".$"), "a");
    EXPECT_EQ(conversions() - before, 6u);
}

TEST_F(NXRegexKitCache, StringChangedInPlaceIsMatchedByItsNewText) {
    std::string line = "frame=10 fps=25";
    EXPECT_EQ(K::stringByMatching(line, "frame=(\\d+)", 1), "10");
    // Address and length stay the same here, so a cache that recognised a text by those alone
    // would still answer "10".
    line[6] = '7';  // same length
    EXPECT_EQ(K::stringByMatching(line, "frame=(\\d+)", 1), "70");
    line += " frame=99";
    EXPECT_EQ(K::componentsMatchedByRegex(line, "frame=(\\d+)", 1), (Strings{"70", "99"}));
}

TEST_F(NXRegexKitCache, RememberedSearchStateNeverChangesResults) {
    // The same pattern and text in turn through single searches, collections and replacement, so
    // each call may carry on from the state the last one left.
    const std::string text = "k1=v1; k2=; k3=v3; x";
    const std::string pattern = "(\\w+)=(\\w*)";
    // The first round starts from empty caches; the later ones start from whatever state the last
    // call of the previous round left behind.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(K::rangeOfRegex(text, pattern), (NXRange{0, 5}));
        EXPECT_EQ(K::componentsMatchedByRegex(text, pattern), (Strings{"k1=v1", "k2=", "k3=v3"}));
        EXPECT_EQ(K::stringByMatching(text, pattern, 2), "v1");
        EXPECT_EQ(K::captureComponentsMatchedByRegex(text, pattern), (Strings{"k1=v1", "k1", "v1"}));
        EXPECT_EQ(K::stringByReplacingOccurrencesOfRegex(text, pattern, "$2"), "v1; ; v3; x");
        // The search begins at unit 6, past the first pair, and finds "k2=" at unit 7. The
        // location counts from the start of the text, not of the range.
        EXPECT_EQ(K::rangeOfRegex(text, pattern, NXRange{6, 14}), (NXRange{7, 3}));
        EXPECT_EQ(K::componentsSeparatedByRegex(text, "; "), (Strings{"k1=v1", "k2=", "k3=v3", "x"}));
        EXPECT_EQ(K::arrayOfDictionariesByMatchingRegex(text, pattern, {{"v", 2}}).value().size(), 3u);
        // Empty matches, at the end of the text too.
        EXPECT_TRUE(K::isMatchedByRegex("abc", "x*", NXRange{3, 0}));
        EXPECT_EQ(K::stringByMatching("abc", "x*", NXRange{3, 0}), "");
        EXPECT_EQ(K::componentsMatchedByRegex("abc", "x*", NXRange{3, 0}), Strings{""});
        // An empty match is found before each of the three letters and one more at the end, which
        // makes four.
        EXPECT_EQ(K::componentsMatchedByRegex("abc", "x*"), (Strings{"", "", "", ""}));
        EXPECT_EQ(K::rangeOfRegex("abc", "x*"), (NXRange{0, 0}));
    }
}

TEST_F(NXRegexKitCache, ManyThreadsShareTheCaches) {
    struct Job {
        std::string text, pattern;
        Strings expected;
    };
    std::vector<Job> jobs;
    for (int i = 0; i < 24; ++i) {
        // More patterns and texts than the caches hold, so entries and buffers change hands.
        const std::string n = std::to_string(i);
        std::string text = "id" + n + "=α" + n + " id" + n + "=😀";
        // Every third text gets a tail of 2100 letters, so short and long texts are mixed in the
        // run.
        if (i % 3 == 0) text += " " + std::string(2100, 'z');
        jobs.push_back({text, "id" + n + "=(\\S+)", {"α" + n, "😀"}});
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. jobs
        // and failures are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                // 7 and 24 share no factor, so 24 steps take a thread through all the jobs. The
                // offset t * 5 starts the threads at jobs 0, 5, 10 and 15.
                const Job& job = jobs[static_cast<std::size_t>((i * 7 + t * 5) % jobs.size())];
                if (K::componentsMatchedByRegex(job.text, job.pattern, 1) != job.expected) ++failures;
                if (K::stringByMatching(job.text, job.pattern, 1) != job.expected[0]) ++failures;
                // The replacement edits its argument, so it works on a copy; the jobs are shared
                // between the threads and must stay unchanged.
                std::string copy = job.text;
                if (K::replaceOccurrencesOfRegex(copy, job.pattern, "x") != 2) ++failures;
                // Thread 0 empties the caches at i = 0, 50 and 100 while the other threads may be
                // in the middle of a search.
                if (t == 0 && i % 50 == 0) K::clearStringCache();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
