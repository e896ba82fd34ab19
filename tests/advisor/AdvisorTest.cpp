/*
 * Puts whole command lines to Advisor::run inside the test process and checks the exit status,
 * standard output and standard error that come back. run() splits a line into arguments and lends
 * the program string streams in place of the real ones; served() builds on it for --serve and
 * hands back the answer lines. Most tests are tables of commands, each with the expected answer or
 * a fragment of the expected error. They cover ranking discards, choosing a card to play,
 * refusals, serving line by line, help, and checking a seed against its commitment.
 */
#include "Advisor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run leaves behind. The tests expect status 0 for an answer, 2 for a refused question
// and 1 for a seed that does not match its commitment.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A bad question: status 2, nothing on standard output, and the error says what is wrong.
void expectRefused(const Outcome& r, const std::string& command, const std::string& says)
{
    // EXPECT rather than ASSERT lets the rest of a table run after a failing row, and the command
    // is printed to tell which row it was.
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_EQ(r.out, "") << command;
    // The fragment may occur anywhere in the error, so the wording around it can change without
    // breaking the tests.
    EXPECT_NE(r.err.find(says), std::string::npos) << command << " said: " << r.err;
}

// Words are split at white space alone, without a shell's quoting, so an argument cannot hold a
// space and an empty line gives no arguments at all. "play --hand 3S" becomes three arguments. The
// input stands in for standard input.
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

// std::getline drops the line ends, and the newline that closes the text adds no empty entry, so a
// text of two ended lines gives two strings. A blank line in between is kept as an empty string.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The answer lines of --serve, with its options, to the input lines; it always ends with 0.
std::vector<std::string> served(const std::string& options, const std::string& input)
{
    const Outcome r = run("--serve " + options, input);
    EXPECT_EQ(r.status, 0) << options;
    EXPECT_EQ(r.err, "") << options;
    return lines(r.out);
}

}

TEST(Advisor, DiscardRanksTheFifteenWaysWithTheirFigures)
{
    const Outcome r = run("discard --pone KS 6D AS 7C 8D 5C");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> ranked = lines(r.out);
    // Six cards hold 6 * 5 / 2 = 15 pairs to throw. A wrong count ends the test here, before
    // ranked[0] is read.
    ASSERT_EQ(ranked.size(), 15u);
    // The pone throws into the opponent's crib, so the crib figure counts against the hand. The
    // figures are rounded one by one: 9.65 - 4.34 is 5.31, yet the total reads 5.32.
    EXPECT_EQ(ranked[0], "KS AS  hand  9.65  crib  -4.34  total   5.32");
    // Best first: the totals never rise down the list.
    double previous = 1e9;
    for (const std::string& l : ranked) {
        // The total is the last word of the line, so it is read from just after the last space,
        // however many spaces pad the column.
        const double total = std::stod(l.substr(l.rfind(' ') + 1));
        // The first line is measured against 1e9 and so passes; equal totals may follow each
        // other.
        EXPECT_LE(total, previous) << l;
        previous = total;
    }

    struct Case { const char* command; const char* best; };
    // The same six cards throughout, so a different answer can come only from the role or the
    // level. The rows without --level expect what the expert row expects, and cards typed in lower
    // case come back in upper case.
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
    // Face cards count ten and the count may not pass 31. In the first row the pile is at 27, so
    // the four makes 31. In the second it is at 22 and the nine makes 31, while the normal player
    // lays the ace. With the pile at 25 neither the king nor the queen fits, so the answer is go.
    // At 116 to 119 the eight would make fifteen on the seven, yet the king is expected.
    const Case cases[] = {
        {"play --hand 3S 4S --pile 9C 5D 5S 8D --pone", "4S\n"},
        {"play --hand AH KD 9H --pile 5C 7D KS --dealer --starter 2C --scores 40,52", "9H\n"},
        {"play --level normal --hand AH 9H --pile 5C 7D KS --dealer", "AH\n"},
        {"play --hand TH 5D TC QC --pone", "TH\n"},
        {"play --hand KH QH --pile TD KC 5H --pone", "go\n"},
        {"play --level normal --hand KH QH --pile TD KC 5H --pone", "go\n"},
        {"play --hand 8C KD --pile 7H --played 5S 9D 4C QH --starter 6H --scores 116,119 --pone", "KD\n"},
        {"play --level master --hand AS AH 3S --pile 8S QC KC --dealer", "3S\n"},
        {"play --level master --hand TH 5D TC QC --pone", "TH\n"},
        // After the opponent's 4 the three makes 28 and leaves it a 3 for 31; once it has said go on
        // one's own 4, it holds nothing to lay, and the two keeps the three for the last card.
        {"play --hand 3D 2C --pile 5S KD 6C 4S --pone", "3D\n"},
        {"play --hand 3D 2C --pile 5S KD 6C 4S --pone --go", "2C\n"},
        {"play --hand 3D 2C --pile 5S KD 6C 4S --pone --mine 1", "2C\n"},
        {"play --hand 3D 2C --pile 5S KD 6C 4S --pone --go --mine 1", "2C\n"},
        {"play --level master --hand 3D 2C --pile 5S KD 6C 4S --pone --go", "2C\n"},
        {"play --hand 3D 2C --pile 5S 6D --mine 2 --pone", "2C\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.command);
        // The error text is printed on failure, so a command that was refused by mistake shows its
        // reason.
        EXPECT_EQ(r.status, 0) << c.command << ": " << r.err;
        EXPECT_EQ(r.out, c.answer) << c.command;
    }
}

TEST(Advisor, BadQuestionsSayWhatIsWrongAndExitWithTwo)
{
    struct Case { const char* command; const char* says; };
    // Cards are written with two characters and the ten is T, which is why 10H is bad. KS KC QS 2D
    // counts 10 + 10 + 10 + 2 = 32. A player has four cards for the play, so three in hand and
    // --mine 2 make five and are refused. Two in hand mean two laid: with 5S 6D as everything
    // laid, both are one's own, and --mine 1 would give one to an opponent who laid none.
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
        {"discard --level hard --pone KS 6D AS 7C 8D 5C", "--level takes normal|expert|master"},
        {"play --hand 3D 2C --pile 5S KD --mine 3 --pone", "--mine 3 is more than the 2 cards of --pile"},
        {"play --hand 3D 2C --mine 1 --pone", "--mine 1 is more than the 0 cards of --pile"},
        {"play --hand 3D 2C --pile 5S KD --mine x --pone", "--mine takes how many"},
        {"play --hand 3D 2C --pile 5S KD --mine --pone", "--mine takes how many"},
        {"play --hand 3D 2C 4H --pile 5S KD 6C --mine 2 --pone", "the cards do not add up: --mine 2"},
        {"play --hand 3D 2C --go --pone", "--go needs the pile"},
        {"play --hand 3D 2C --pile 5S 6D --mine 1 --pone", "leaves cards of the pile to the opponent, who laid none"},
        {"play --hand 3D 2C --pile 5S KD --go --mine 0 --pone", "--go: the opponent said go on one's own card"},
        {"discard --go --pone KS 6D AS 7C 8D 5C", "unknown option --go for discard"},
        {"play --hand 3D --pile 5S --fast --pone", "unknown option --fast for play"},
        {"discard --pone --fast KS 6D AS 7C 8D 5C", "unknown option --fast"},
        {"play --hand AS --best --pone", "unknown option --best"},
        {"play AS --pone", "unexpected \"AS\""},
        {"deal --pone", "unknown command \"deal\""},
        {"", "no command"},
    };
    for (const Case& c : cases)
        expectRefused(run(c.command), c.command, c.says);
}

TEST(Advisor, ServeAnswersEveryLineWithOneLine)
{
    // The bad card and the blank line sit in the middle on purpose: each must get an answer line
    // of its own, and the questions after them must still be answered. A caller can then pair
    // answers with questions by counting.
    const std::vector<std::string> answers = served("",
                                                    "discard --dealer --best KS 6D AS 7C 8D 5C\n"
                                                    "play --hand ZZ --pone\n"
                                                    "\n"
                                                    "discard --pone KS 6D AS 7C 8D 5C\n"
                                                    "play --hand 3S 4S --pile 9C 5D 5S 8D --pone\n");
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], "KS 5C");
    // rfind with position 0 can match only at the very start, so this asks whether the answer
    // begins with the text without searching the rest.
    EXPECT_EQ(answers[1].rfind("error: bad card \"ZZ\"", 0), 0u) << answers[1];
    EXPECT_EQ(answers[2], "error: no command: discard or play");
    EXPECT_EQ(answers[3].rfind("KS AS  hand  9.65  crib  -4.34  total   5.32; AS 8D", 0), 0u) << answers[3];
    // The ranking of fifteen lines is folded into one, joined by semicolons: fifteen entries need
    // fourteen of them.
    EXPECT_EQ(std::count(answers[3].begin(), answers[3].end(), ';'), 14);
    EXPECT_EQ(answers[4], "4S");
}

TEST(Advisor, ServeOptionsHoldForEveryLineThatGivesNoneOfItsOwn)
{
    // Each answer tells which options were in force. KS 5C in the first shows the normal level,
    // since the expert as pone throws KS AS, as the second does. The third gets KS 5C from the
    // expert only as dealer, so the line's --dealer has replaced the --pone given at the start.
    // Giving both on one line is still refused.
    const std::vector<std::string> answers = served("--level normal --pone",
                                                    "discard --best KS 6D AS 7C 8D 5C\n"
                                                    "discard --level expert --best KS 6D AS 7C 8D 5C\n"
                                                    "discard --dealer --level expert --best KS 6D AS 7C 8D 5C\n"
                                                    "play --level master --hand AS AH 3S --pile 8S QC KC\n"
                                                    "discard --dealer --pone --best KS 6D AS 7C 8D 5C\n");
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], "KS 5C");
    EXPECT_EQ(answers[1], "KS AS");
    EXPECT_EQ(answers[2], "KS 5C");
    EXPECT_EQ(answers[3], "3S");
    EXPECT_EQ(answers[4], "error: give one of --dealer and --pone, not both");

    // Without them a line must name the crib itself.
    EXPECT_EQ(served("", "discard --best KS 6D AS 7C 8D 5C\n").at(0), "error: say whose crib it is: --dealer or --pone");

    struct Case { const char* command; const char* says; };
    // Wrong options for --serve itself end the run with status 2. A good question is waiting on
    // the input, and expectRefused checks that it got no answer.
    const Case bad[] = {
        {"--serve --fast", "unknown option \"--fast\" for --serve"},
        {"--serve --level hard", "--level takes normal|expert|master"},
        {"--serve --level", "--level takes"},
        {"--serve --dealer --pone", "give one of --dealer and --pone"},
        {"--serve --hand AS", "unknown option \"--hand\" for --serve"},
    };
    for (const Case& c : bad)
        expectRefused(run(c.command, "discard --best KS 6D AS 7C 8D 5C\n"), c.command, c.says);
}

TEST(Advisor, TheMasterShowsWhatTheKeepsPeg)
{
    const std::vector<std::string> ranked = lines(run("discard --level master --pone KS 6D AS 7C 8D 5C").out);
    ASSERT_EQ(ranked.size(), 15u);
    for (const std::string& l : ranked) {
        // hand + crib + peg = total, to the rounding of the figures.
        double hand = 0, crib = 0, peg = 0, total = 0;
        // Two characters of a card and the closing zero, which is the most that %2s writes.
        char a[3], b[3];
        // A space in the format matches any run of spaces, so the padded columns are read whatever
        // their width. Six converted values mean that every figure was found.
        ASSERT_EQ(std::sscanf(l.c_str(), "%2s %2s hand %lf crib %lf peg %lf total %lf", a, b, &hand, &crib, &peg, &total), 6) << l;
        // Four figures rounded to two decimals can each be off by 0.005, which adds up to 0.02.
        EXPECT_NEAR(hand + crib + peg, total, 0.02) << l;
    }
    // The expert's lines carry no pegging figure.
    EXPECT_EQ(lines(run("discard --pone KS 6D AS 7C 8D 5C").out)[0].find("peg"), std::string::npos);
}

TEST(Advisor, HelpAndVersion)
{
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: cribbage-advisor discard"), std::string::npos);
    for (const char* option : {"--serve [--level L] [--dealer|--pone]", "--go", "--mine N", "master"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(run("--version").out.rfind("cribbage-advisor ", 0), 0u);
    // Without a command the usage goes to standard error with status 2, while --help prints it on
    // standard output with status 0.
    const Outcome none = run("");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage:"), std::string::npos);
}

TEST(AdvisorVerify, PrintsWhatTheSeedDealsOnceItMatchesTheCommitment)
{
    // The second test vector of docs/protocol.md.
    const std::string seed = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    const std::string commitment = "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd";
    // --cut is given twice, once with a space and once with an equals sign, to show that both
    // forms are read and that cuts add up instead of replacing each other.
    const Outcome r = run("verify --commitment " + commitment + " --seed " + seed + " --cut 10 --cut=10");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // TS is dealt to the second seat and is also cut, so the cuts do not come from the cards the
    // deal leaves. Place 10 gives TS and then TH, because a card once cut is gone for the next
    // cut.
    EXPECT_EQ(r.out, "commitment: matches the seed\n"
                     "first seat: 2C 6D 5H KD AH 7D\n"
                     "second seat: 6S QD 8D TS 5S 5C\n"
                     "start card: JC\n"
                     "cut at place 10: TS\n"
                     "cut at place 10: TH\n");

    // A well-formed seed that does not fit is an answer, not a bad question, hence 1 and not 2.
    // None of the deal may be printed for it.
    const Outcome other = run("verify --commitment " + commitment + " --seed " + std::string(64, 'f'));
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.out, "");
    EXPECT_NE(other.err.find("does not match the commitment"), std::string::npos) << other.err;

    // These hold std::string, unlike the other tables, because the commands are put together at
    // run time from the seed and the commitment.
    struct Case {
        std::string args;
        std::string says;
    };
    // Places count from 0, so 52 is out of range from the start. 51 is a valid place in a full
    // deck, but after the cut at 0 only places 0 to 50 are left.
    const Case bad[] = {
        {"verify --seed " + seed, "--commitment is needed"},
        {"verify --commitment " + commitment, "--seed is needed"},
        {"verify --commitment abc --seed " + seed, "bad value \"abc\" for --commitment"},
        {"verify --commitment " + commitment + " --seed " + seed + " --cut 52", "bad value \"52\" for --cut"},
        {"verify --commitment " + commitment + " --seed " + seed + " --cut 0 --cut 51", "past the cards left"},
        {"verify --commitment " + commitment + " --seed " + seed + " --starter AS", "unknown option"},
    };
    for (const Case& c : bad) {
        expectRefused(run(c.args), c.args, c.says);
    }
    const Outcome help = run("verify --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--commitment HEX"), std::string::npos) << help.out;
}
