/*
 * Drives the advisor's command line in memory and checks its exit status, output and error text.
 * Each test passes a command as one string to run, which splits it into arguments and gives
 * Advisor::run string streams in place of the console. The tests cover discards, plays, refused
 * questions, the serving mode, and help and version. Most are tables of commands with the expected
 * answer, and a failing row prints its command.
 */
#include "Advisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Arguments are split at white space, so none can be empty or contain a space, and an empty line
// stands for a call without arguments.
Outcome run(const std::string& line, const std::string& input = "")
{
    std::vector<std::string> args;
    std::istringstream words(line);
    for (std::string w; words >> w;)
        args.push_back(w);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = Advisor::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

// A final newline adds no empty element, so the size is the number of lines printed.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

}

// Two cards out of six can be chosen in 6 * 5 / 2 = 15 ways, hence the fifteen lines.
TEST(Advisor, DiscardRanksTheFifteenWaysWithTheirFigures)
{
    const Outcome r = run("discard --pone KS 6D AS 7C 8D 5C");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> ranked = lines(r.out);
    ASSERT_EQ(ranked.size(), 15u);
    // The crib figure is negative because the pone's discards go to the dealer's crib. The line is
    // compared as text, so spacing and rounding count too: the printed 9.65 and -4.34 add to 5.31,
    // while the total reads 5.32.
    EXPECT_EQ(ranked[0], "KS AS  hand  9.65  crib  -4.34  total   5.32");
    // Best first: the totals never rise down the list.
    double previous = 1e9;
    for (const std::string& l : ranked) {
        // The total is what follows the last space, however wide the padding before it. Equal
        // neighbours are allowed by the comparison below.
        const double total = std::stod(l.substr(l.rfind(' ') + 1));
        EXPECT_LE(total, previous) << l;
        previous = total;
    }

    struct Case { const char* command; const char* best; };
    // The same six cards are asked about throughout. The first two rows differ only in who owns
    // the crib: the dealer throws the five into it, the pone keeps the five back. The third row
    // also gives the options in another order and the cards in lower case.
    const Case cases[] = {
        {"discard --dealer --best KS 6D AS 7C 8D 5C", "KS 5C\n"},
        {"discard --pone --best KS 6D AS 7C 8D 5C", "KS AS\n"},
        {"discard --level expert --best --pone ks 6d as 7c 8d 5c", "KS AS\n"},
        // The normal player throws the five and king to the opponent too.
        {"discard --level normal --pone --best KS 6D AS 7C 8D 5C", "KS 5C\n"},
    };
    for (const Case& c : cases) {
        const Outcome b = run(c.command);
        EXPECT_EQ(b.status, 0) << c.command;
        EXPECT_EQ(b.out, c.best) << c.command;
    }
    // The normal ranking shows the same figures in the normal player's order.
    EXPECT_EQ(lines(run("discard --level normal --pone KS 6D AS 7C 8D 5C").out)[0],
              "KS 5C  hand  9.52  crib  -7.17  total   2.35");
}

TEST(Advisor, PlayNamesTheCardOrGo)
{
    struct Case { const char* command; const char* answer; };
    // In the first row the pile counts 9 + 5 + 5 + 8 = 27, so the four makes 31; in the second it
    // counts 22 and the nine makes 31. The go rows stand at 25, where either ten-card would reach
    // 35. In the last row the eight would make fifteen, yet the king is expected with the opponent
    // at 119, two points from 121.
    const Case cases[] = {
        {"play --hand 3S 4S --pile 9C 5D 5S 8D --pone", "4S\n"},
        {"play --hand AH KD 9H --pile 5C 7D KS --dealer --starter 2C --scores 40,52", "9H\n"},
        {"play --level normal --hand AH 9H --pile 5C 7D KS --dealer", "AH\n"},
        {"play --hand TH 5D TC QC --pone", "TH\n"},
        {"play --hand KH QH --pile TD KC 5H --pone", "go\n"},
        {"play --level normal --hand KH QH --pile TD KC 5H --pone", "go\n"},
        {"play --hand 8C KD --pile 7H --played 5S 9D 4C QH --starter 6H --scores 116,119 --pone", "KD\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.command);
        // Having to say go is a normal answer, so it too must exit with 0.
        EXPECT_EQ(r.status, 0) << c.command << ": " << r.err;
        EXPECT_EQ(r.out, c.answer) << c.command;
    }
}

TEST(Advisor, BadQuestionsSayWhatIsWrongAndExitWithTwo)
{
    struct Case { const char* command; const char* says; };
    // Some rows depend on counting. KS KC QS 2D is 10 + 10 + 10 + 2 = 32. One card in hand with
    // one in the pile and seven played makes nine, more than the eight two players hold. Three
    // cards in hand with nothing played leaves one card unaccounted for. A score of 121 is
    // refused, while the play test accepts 119.
    const Case cases[] = {
        {"play --hand 1H --pone", "bad card \"1H\""},
        {"play --hand 10H --pone", "bad card \"10H\""},
        {"discard --pone KS 6D AS 7C 8D XC", "bad card \"XC\""},
        {"discard --pone KS 6D AS 7C 8D", "discard needs six cards, got 5"},
        {"discard --pone KS 6D AS 7C 8D 5C 2H", "discard needs six cards, got 7"},
        {"discard --pone KS KS AS 7C 8D 5C", "card KS is given twice"},
        {"play --hand 5S --pile 5S --pone", "card 5S is given twice"},
        {"play --hand KH --pile KS KC QS 2D --pone", "the pile counts 32, more than 31"},
        {"play --hand --pone", "--hand needs one to four cards, got 0"},
        {"play --hand AS 2S 3S 4S 5S --pone", "--hand needs one to four cards, got 5"},
        {"play --hand AS --pile 2S --played 3S 4S 5S 6S 7S 8S 9S --pone", "the cards do not add up"},
        {"play --hand AS 2S 3S --pone", "the cards do not add up"},
        {"play --hand AS --scores 12 --pone", "--scores takes MINE,THEIRS"},
        {"play --hand AS --scores 12,121 --pone", "--scores takes MINE,THEIRS"},
        {"play --hand AS --starter --pone", "--starter takes one card"},
        {"play --hand AS", "say whose crib it is"},
        {"play --hand AS --dealer --pone", "give one of --dealer and --pone"},
        {"discard --level hard --pone KS 6D AS 7C 8D 5C", "--level takes normal or expert"},
        {"discard --pone --fast KS 6D AS 7C 8D 5C", "unknown option --fast"},
        {"play --hand AS --best --pone", "unknown option --best"},
        {"play AS --pone", "unexpected \"AS\""},
        {"deal --pone", "unknown command \"deal\""},
        {"", "no command"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.command);
        EXPECT_EQ(r.status, 2) << c.command;
        // Nothing may reach the output on a refusal, so a caller reading only that stream never
        // takes an error for an answer.
        EXPECT_EQ(r.out, "") << c.command;
        // The message is searched for, not compared whole, so it may have other text around it.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.command << " said: " << r.err;
    }
}

TEST(Advisor, ServeAnswersEveryLineWithOneLine)
{
    // The bad card and the empty line sit between good questions, to show that an error takes one
    // answer line and neither stops the loop nor changes the final status.
    const Outcome r = run("--serve",
                      "discard --dealer --best KS 6D AS 7C 8D 5C\n"
                      "play --hand ZZ --pone\n"
                      "\n"
                      "discard --pone KS 6D AS 7C 8D 5C\n"
                      "play --hand 3S 4S --pile 9C 5D 5S 8D --pone\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> answers = lines(r.out);
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], "KS 5C");
    // A backward search from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(answers[1].rfind("error: bad card \"ZZ\"", 0), 0u) << answers[1];
    EXPECT_EQ(answers[2], "error: no command: discard or play");
    EXPECT_EQ(answers[3].rfind("KS AS  hand  9.65  crib  -4.34  total   5.32; AS 8D", 0), 0u) << answers[3];
    // The whole ranking is put on one line here, and fifteen entries need fourteen separators.
    EXPECT_EQ(std::count(answers[3].begin(), answers[3].end(), ';'), 14);
    EXPECT_EQ(answers[4], "4S");
}

TEST(Advisor, HelpAndVersion)
{
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: cribbage-advisor discard"), std::string::npos);
    EXPECT_NE(help.out.find("--serve"), std::string::npos);
    EXPECT_EQ(run("--version").out.rfind("cribbage-advisor ", 0), 0u);
    // The usage text appears on the error stream with status 2 when no command is given, but on
    // the output with status 0 when it is asked for.
    const Outcome none = run("");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage:"), std::string::npos);
}
