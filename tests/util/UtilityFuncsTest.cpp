/*
 * Checks the small helpers for numbers and text, the random numbers and the clock. The text
 * helpers are called directly with fixed inputs. Random and Clock keep state shared by the whole
 * process, so their tests set it first, and the clock test goes back to system time at its end.
 */
#include "util/Clock.h"
#include "util/Random.h"
#include "util/UtilityFuncsCPP.h"

#include <gtest/gtest.h>

#include <set>

// Leading blanks and a sign are accepted and reading stops at the first other character, so
// "5002\r" gives 5002; text without a number gives 0 and no error.
TEST(UtilityFuncs, StringToIntReadsLeadingNumberOrZero)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42}, {"  7x", 7}, {"\t-13", -13}, {"5002\r", 5002}, {"", 0}, {"abc", 0}, {"+8", 8}, {" ", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtilityFuncsCPP::stringToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(UtilityFuncs, IntToString)
{
    EXPECT_EQ(UtilityFuncsCPP::intToString(0), "0");
    EXPECT_EQ(UtilityFuncsCPP::intToString(-5), "-5");
    EXPECT_EQ(UtilityFuncsCPP::intToString(66069), "66069");
}

// Empty parts are kept at the start and in the middle but not at the end: "=a" gives two parts,
// "a=" one, and empty text none.
TEST(UtilityFuncs, SplitRules)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(UtilityFuncsCPP::split("a=b=c", '='), (V{"a", "b", "c"}));
    EXPECT_EQ(UtilityFuncsCPP::split("a==b", '='), (V{"a", "", "b"}));
    EXPECT_EQ(UtilityFuncsCPP::split("a=", '='), (V{"a"}));
    EXPECT_EQ(UtilityFuncsCPP::split("=a", '='), (V{"", "a"}));
    EXPECT_EQ(UtilityFuncsCPP::split("", '='), V{});
    EXPECT_EQ(UtilityFuncsCPP::split("x\ny\n", '\n'), (V{"x", "y"}));
}

TEST(UtilityFuncs, ReadWholeNumberTakesOnlyAWholeNumberInItsRange)
{
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    for (const Case& c : {Case{"42", true, 42}, Case{"1", true, 1}, Case{"100", true, 100}, Case{"0", false, 0},
                          Case{"101", false, 0}, Case{"-3", false, 0}, Case{"", false, 0}, Case{"12x", false, 0},
                          Case{"x12", false, 0}, Case{" 12", false, 0}, Case{"+12", false, 0}, Case{"1.5", false, 0},
                          Case{"99999999999999999999", false, 0}}) {
        // A value outside the accepted range, so the check below shows that a refused text leaves
        // the caller's variable untouched.
        long long out = -7;
        EXPECT_EQ(UtilityFuncsCPP::readWholeNumber(c.text, 1, 100, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -7) << c.text;
    }
    long long out = 0;
    EXPECT_TRUE(UtilityFuncsCPP::readWholeNumber("-3", -5, out));
    EXPECT_EQ(out, -3);
    // Too large for 32 bits, so the number must be carried as long long throughout.
    EXPECT_TRUE(UtilityFuncsCPP::readWholeNumber("123456789012", 1, out)) << "no maximum but the type's";
}

TEST(Random, SeedRepeatsAndValuesStayInRange)
{
    Random::seed(99);
    long a = Random::next();
    long b = Random::next();
    // The same seed must start the same sequence again.
    Random::seed(99);
    EXPECT_EQ(Random::next(), a);
    EXPECT_EQ(Random::next(), b);
    std::set<long> seen;
    for (int i = 0; i < 1000; ++i) {
        long v = Random::below(70);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 70);
        seen.insert(v);
        ASSERT_GE(Random::next(), 0);
    }
    // A thousand draws are enough to expect each of the 70 values at least once.
    EXPECT_EQ(seen.size(), 70u);
    // An empty range gives 0.
    EXPECT_EQ(Random::below(0), 0);
}

TEST(Clock, ManualClockAdvancesWithoutSleeping)
{
    Clock::setManual(1000);
    EXPECT_EQ(Clock::now(), 1000);
    Clock::advance(31);
    EXPECT_EQ(Clock::now(), 1031);
    // Without this, later code in the same process would still see the clock standing at 1031.
    Clock::useSystem();
    EXPECT_FALSE(Clock::isManual());
    // The system clock counts seconds since 1970, and this value lies in 2020.
    EXPECT_GT(Clock::now(), 1600000000);
}
