/*
 * Turns the words of a discard or play command into a Question, checks it, and puts it to the
 * expert or the normal computer player. Both ways in, a single command through run and a stream of
 * lines through serve, go by way of answer, which picks discard or play once parse has found
 * nothing wrong. Errors travel as text up to run or serve, which alone decide how to print them.
 * parse checks what holds for either command, such as duplicate cards and a missing --dealer or
 * --pone; how many cards are needed is checked by discard and play themselves.
 */
#include "Advisor.h"

#include "CardNames.h"

#include "model/Bot.h"
#include "model/ExpertDiscard.h"
#include "model/ExpertPegging.h"
#include "util/Version.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

// Id of the hand that holds the asker's cards in the game play sets up for the normal player.
constexpr int kSeat = 66000;
// Both calls to the normal player take this level, so its discards and its plays come from the
// same strength.
constexpr int kPlayLevel = 4;

// What parse has read, with defaults for whatever was not given. dealer stays empty until one of
// its options is seen, so a missing one can be told from --pone, and starter 0 means none, since
// card ids begin at 1.
struct Question {
    std::string command;
    BotLevel level = BotLevel::EXPERT;
    std::optional<bool> dealer;
    bool best = false;
    std::vector<int> cards;
    std::vector<int> hand;
    std::vector<int> pile;
    std::vector<int> played;
    int starter = 0;
    int myScore = 0;
    int theirScore = 0;
};

AdvisorAnswer fail(const std::string& error) { return {2, "", error}; }

// A bare "--" is too short to count as an option, so it is read as a card or a stray word and
// refused there.
bool isOption(const std::string& word) { return word.size() > 2 && word[0] == '-' && word[1] == '-'; }

// Appends the card to into and returns nothing, or returns the error and leaves into alone. A card
// given twice passes here; parse looks for that once all the lists are filled.
std::optional<std::string> readCard(const std::string& word, std::vector<int>& into)
{
    const std::optional<int> id = cardFromName(word);
    if (!id)
        return "bad card \"" + word + "\": write rank then suit, as TH or 5S (ranks A 2-9 T J Q K, suits S H D C)";
    into.push_back(*id);
    return std::nullopt;
}

std::optional<int> readScore(const std::string& text)
{
    // With digits only, a sign or a blank is refused, and at most three of them keep std::stoi
    // from throwing. "007" is read as 7, while "121" passes here and fails the limit below.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = std::stoi(text);
    return value <= 120 ? std::optional<int>(value) : std::nullopt;
}

// Reads the words after the command into q; the first thing wrong, if any.
std::optional<std::string> parse(const std::vector<std::string>& words, Question& q)
{
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Takes the following word as a value and moves i past it. An option is never taken as a
        // value, so "--level --dealer" is reported as a missing level.
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 < words.size() && !isOption(words[i + 1]))
                return words[++i];
            return std::nullopt;
        };
        // Takes cards up to the next option or the end. No card at all is accepted here, and a
        // repeated --hand adds to the earlier one.
        auto cardsAfter = [&](std::vector<int>& into) -> std::optional<std::string> {
            while (i + 1 < words.size() && !isOption(words[i + 1]))
                if (auto error = readCard(words[++i], into))
                    return error;
            return std::nullopt;
        };
        if (w == "--level") {
            const std::optional<std::string> name = next();
            const std::optional<BotLevel> level = name ? botLevelFromName(*name) : std::nullopt;
            if (!level)
                return std::string("--level takes normal or expert");
            q.level = *level;
        } else if (w == "--dealer" || w == "--pone") {
            // The same side given twice does no harm; only a contradiction is an error.
            if (q.dealer && *q.dealer != (w == "--dealer"))
                return std::string("give one of --dealer and --pone, not both");
            q.dealer = w == "--dealer";
        } else if (w == "--best" && q.command == "discard") {
            q.best = true;
        } else if (q.command == "play" && (w == "--hand" || w == "--pile" || w == "--played")) {
            if (auto error = cardsAfter(w == "--hand" ? q.hand : w == "--pile" ? q.pile : q.played))
                return error;
        } else if (q.command == "play" && w == "--starter") {
            const std::optional<std::string> card = next();
            if (!card)
                return std::string("--starter takes one card");
            std::vector<int> one;
            if (auto error = readCard(*card, one))
                return error;
            q.starter = one.front();
        } else if (q.command == "play" && w == "--scores") {
            const std::optional<std::string> both = next();
            // Without a value or a comma, comma is npos and neither substr is reached. In "60,85"
            // it is 2, giving "60" and "85"; "60," leaves an empty second part, which readScore
            // refuses, as it does the "2,3" left over from "1,2,3".
            const std::size_t comma = both ? both->find(',') : std::string::npos;
            const std::optional<int> mine = comma != std::string::npos ? readScore(both->substr(0, comma)) : std::nullopt;
            const std::optional<int> theirs = comma != std::string::npos ? readScore(both->substr(comma + 1)) : std::nullopt;
            if (!mine || !theirs)
                return std::string("--scores takes MINE,THEIRS, two numbers from 0 to 120");
            q.myScore = *mine;
            q.theirScore = *theirs;
        } else if (isOption(w)) {
            return "unknown option " + w + " for " + q.command;
        } else if (q.command == "discard") {
            if (auto error = readCard(w, q.cards))
                return error;
        } else {
            return "unexpected \"" + w + "\": cards follow --hand, --pile or --played";
        }
    }
    // discard and play read *q.dealer without a test and rely on this check.
    if (!q.dealer)
        return std::string("say whose crib it is: --dealer or --pone");
    std::vector<int> all = q.cards;
    for (const std::vector<int>* more : {&q.hand, &q.pile, &q.played})
        all.insert(all.end(), more->begin(), more->end());
    if (q.starter != 0)
        all.push_back(q.starter);
    // Sorting brings equal ids next to each other, so one pass finds a card repeated within a list
    // or between two lists, the starter included.
    std::sort(all.begin(), all.end());
    if (auto twice = std::adjacent_find(all.begin(), all.end()); twice != all.end())
        return "card " + nameOfCard(*twice) + " is given twice";
    return std::nullopt;
}

std::string figures(const DiscardChoice& c)
{
    char line[96];
    // The strings from nameOfCard last until the whole call is over, so their c_str pointers hold
    // while snprintf reads them. The crib always shows its sign, as it counts for one side or the
    // other.
    std::snprintf(line, sizeof line, "%s %s  hand %5.2f  crib %+6.2f  total %6.2f", nameOfCard(c.thrown[0]).c_str(),
                  nameOfCard(c.thrown[1]).c_str(), c.hand, c.crib, c.total);
    return line;
}

AdvisorAnswer discard(const Question& q, bool oneLine)
{
    // The copy below fills an array of exactly six, so any other number has to be turned away
    // first.
    if (q.cards.size() != 6)
        return fail("discard needs six cards, got " + std::to_string(q.cards.size()));
    std::array<int, 6> six{};
    std::copy(q.cards.begin(), q.cards.end(), six.begin());
    DiscardSituation situation;
    situation.dealer = *q.dealer;
    std::vector<DiscardChoice> ranked = ExpertDiscard::rank(six, situation);
    if (q.level == BotLevel::NORMAL) {
        // The normal player's order: what the four kept cards weigh by themselves, ties in deal order.
        auto weight = [](const DiscardChoice& c) {
            RFBHandClass kept;
            for (int id : c.kept)
                kept.addCard(id);
            return Bot::keptWeight(kept, kPlayLevel);
        };
        // ways gives the throws in deal order but is not asked about the dealer, so each entry is
        // replaced by the ranked one with the same throw, which carries the figures to print. The
        // dereference relies on both lists holding the same throws with their cards in the same
        // order.
        std::vector<DiscardChoice> inOrder = ExpertDiscard::ways(six);
        for (DiscardChoice& c : inOrder)
            c = *std::find_if(ranked.begin(), ranked.end(), [&](const DiscardChoice& r) { return r.thrown == c.thrown; });
        // Only the order follows the weight; the printed totals are still the expert's figures, so
        // they need not fall from line to line.
        std::stable_sort(inOrder.begin(), inOrder.end(),
                         [&](const DiscardChoice& a, const DiscardChoice& b) { return weight(a) > weight(b); });
        ranked = inOrder;
    }
    if (q.best)
        return {0, nameOfCard(ranked.front().thrown[0]) + " " + nameOfCard(ranked.front().thrown[1]), ""};
    std::string text;
    // The separator goes before each entry but the first, so the text ends without one, as
    // AdvisorAnswer asks.
    for (const DiscardChoice& c : ranked)
        text += (text.empty() ? "" : oneLine ? "; " : "\n") + figures(c);
    return {0, text, ""};
}

int countOf(const std::vector<int>& pile)
{
    int count = 0;
    for (int id : pile)
        count += rank10(id);
    return count;
}

AdvisorAnswer play(const Question& q)
{
    if (q.hand.empty() || q.hand.size() > 4)
        return fail("--hand needs one to four cards, got " + std::to_string(q.hand.size()));
    const int count = countOf(q.pile);
    // Exactly 31 is let through, as a count may stand there.
    if (count > 31)
        return fail("the pile counts " + std::to_string(count) + ", more than 31");
    // Each seat keeps four: what is laid beyond one's own laid cards is the opponent's.
    const int mineLaid = 4 - static_cast<int>(q.hand.size());
    // With three cards in hand, one of one's own is laid; a pile of one and two played make three
    // laid, so two are the opponent's and theirCards becomes 2. Four in hand with five laid would
    // give the opponent five, which is refused below.
    const int theirsLaid = static_cast<int>(q.pile.size() + q.played.size()) - mineLaid;
    if (theirsLaid < 0 || theirsLaid > 4)
        return fail("the cards do not add up: " + std::to_string(q.hand.size()) + " in hand and " +
                    std::to_string(q.pile.size() + q.played.size()) + " laid, but each seat keeps four");
    // Stays 0 when there is nothing to lay, which the last line turns into "go"; no real card has
    // that id.
    int card = 0;
    if (q.level == BotLevel::EXPERT) {
        PeggingView v;
        v.hand = q.hand;
        v.pile = q.pile;
        v.played = q.played;
        v.starter = q.starter;
        v.theirCards = 4 - theirsLaid;
        v.dealer = *q.dealer;
        v.myScore = q.myScore;
        v.theirScore = q.theirScore;
        card = ExpertPegging::choose(v);
    } else {
        // The normal player works on a game rather than a view, so one is built with the hand and
        // the pile. The played cards, the starter, the scores and the dealer do not reach it and
        // cannot change its answer.
        CribbageGameState game;
        game.createNewHandWithId(kSeat, true, true);
        game.getHandByID(HAND_DECK)->clear();
        for (int id : q.hand)
            game.getHandByID(kSeat)->addCard(id);
        for (int id : q.pile)
            game.getHandByID(HAND_TABLE)->addCard(id);
        // The chosen card is not returned but moved onto the table, so on a result of 1 it is read
        // back from the top of the pile. On any other result card keeps its 0.
        if (Bot::throwOnTable(game, kSeat, kPlayLevel) == 1)
            card = game.getHandByID(HAND_TABLE)->getTopCard().id;
    }
    return {0, card == 0 ? "go" : nameOfCard(card), ""};
}

// Splits at any run of white space, so extra blanks or a trailing carriage return make no empty
// words. A blank line gives no words at all, which answer reports as a missing command.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

}

const char* Advisor::usage()
{
    return "usage: cribbage-advisor discard [--level normal|expert] --dealer|--pone [--best] C C C C C C\n"
           "       cribbage-advisor play [--level normal|expert] --hand C.. [--pile C..] [--played C..]\n"
           "                             [--starter C] [--scores MINE,THEIRS] --dealer|--pone\n"
           "       cribbage-advisor --serve | --help | --version\n"
           "Advice for two-handed cribbage from the game's computer players (expert unless --level normal).\n"
           "  discard  the 15 ways to throw two of the six cards, best first, each with the kept hand's\n"
           "           expected points over the 46 start cards, the crib's (+ for one's own, - for the\n"
           "           opponent's) and their total; the normal level ranks them as the normal player\n"
           "           weighs them. --best prints only the two cards to throw.\n"
           "  play     the card to lay, or go: --hand the cards held, --pile this count's cards in order,\n"
           "           --played the cards of the earlier counts of this deal, --starter the start card,\n"
           "           --scores both scores (they matter near the end of a game). The top card of --pile\n"
           "           is taken for the opponent's, and one's own show for an average one.\n"
           "  --serve  reads one command a line (without the program name) and answers each with one\n"
           "           line; a ranking comes back on one line, separated by \"; \", a bad one as \"error: ...\".\n"
           "Cards are rank then suit: A 2 3 4 5 6 7 8 9 T J Q K, then S H D C, as TH or 5S.\n"
           "Exits with status 2, and says why, on a bad card, a bad count or a bad command.\n";
}

AdvisorAnswer Advisor::answer(const std::vector<std::string>& words, bool oneLine)
{
    // The command is settled before parse runs, because parse uses it to decide which options are
    // allowed. The empty test comes first so that words[0] is there to read.
    if (words.empty() || (words[0] != "discard" && words[0] != "play"))
        return fail(words.empty() ? "no command: discard or play" : "unknown command \"" + words[0] + "\": discard or play");
    Question q;
    q.command = words[0];
    if (const std::optional<std::string> error = parse(words, q))
        return fail(*error);
    return q.command == "discard" ? discard(q, oneLine) : play(q);
}

int Advisor::serve(std::istream& in, std::ostream& out)
{
    for (std::string line; std::getline(in, line);) {
        const AdvisorAnswer a = answer(wordsOf(line), true);
        // Flushing after each line lets a program at the other end of a pipe read its answer
        // before it sends the next question. A bad question gets its error line and the loop goes
        // on.
        out << (a.status == 0 ? a.text : "error: " + a.error) << '\n' << std::flush;
    }
    return 0;
}

int Advisor::run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    // The special options count only when they stand alone. Beside other words, --help is taken as
    // a command by answer and refused as unknown.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "cribbage-advisor " << kCribVersion << '\n';
        return 0;
    }
    if (args.size() == 1 && args[0] == "--serve")
        return serve(in, out);
    const AdvisorAnswer a = answer(args, false);
    if (a.status != 0) {
        // Called with no arguments, the program shows the whole usage; after any other error a
        // hint is enough, so the message stays in sight.
        err << "cribbage-advisor: " << a.error << "\n" << (args.empty() ? usage() : "see --help\n");
        return a.status;
    }
    out << a.text << '\n';
    return 0;
}
