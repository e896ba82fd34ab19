/*
 * Turns a question written as words into a checked set of cards and options, asks the computer
 * players, and words their answer. Advisor::run picks the mode. Single commands and the lines of
 * --serve both go through Advisor::answer, which fills one Question, first from the --serve
 * options and then from the command's own words, and hands it to discard or play. The parsing
 * helpers return an empty optional for success and a message for failure, which answer turns into
 * status 2. Nothing is kept from one command to the next, so a bad line cannot affect the one
 * after it.
 */
#include "Advisor.h"

#include "CardNames.h"
#include "DealVerify.h"

#include "model/Bot.h"
#include "model/ExpertBot.h"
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

// Given to both Bot::keptWeight and Bot::cardToLay, so that the normal level throws and lays under
// the same setting.
constexpr int kPlayLevel = 4;

// All that one command can say, collected before anything is computed. Cards are held as ids, and
// a starter of 0 means that none was given, so 0 must not be the id of a card.
struct Question {
    std::string command;
    BotLevel level = BotLevel::EXPERT;
    // Has no default: parse refuses a question that leaves it empty, which is why discard and play
    // dereference it without a test.
    std::optional<bool> dealer;
    bool best = false;
    std::vector<int> cards;
    std::vector<int> hand;
    std::vector<int> pile;
    std::vector<int> played;
    int starter = 0;
    int myScore = 0;
    int theirScore = 0;
    bool go = false;
    // How many of the pile's top cards are one's own; nothing given is none, or one after --go.
    std::optional<int> mine;
    // Whether this command's own words named the crib, which then overrides --serve's.
    bool dealerNamed = false;
};

AdvisorAnswer fail(const std::string& error) { return {2, "", error}; }

// Needs something after the two dashes, so a bare "--" or a word with one dash is read as a value
// or a card instead.
bool isOption(const std::string& word) { return word.size() > 2 && word[0] == '-' && word[1] == '-'; }

std::string levelNames()
{
    std::string names;
    for (BotLevel level : allBotLevels())
        names += (names.empty() ? "" : "|") + std::string(botLevelName(level));
    return names;
}

// Reads words[i], one of the options that may hold for every line of --serve (see isCommon), and
// its value into q, leaving i on the last word read.
std::optional<std::string> parseCommon(const std::vector<std::string>& words, std::size_t& i, Question& q)
{
    // Bound to the option itself, so it still names the option after i has moved on to the value.
    const std::string& w = words[i];
    if (w == "--level") {
        // The next word is taken only if it is not an option: "--level --dealer" is reported as a
        // level without a name, instead of swallowing --dealer.
        const std::optional<BotLevel> level =
            i + 1 < words.size() && !isOption(words[i + 1]) ? botLevelFromName(words[++i]) : std::nullopt;
        if (!level)
            return "--level takes " + levelNames();
        q.level = *level;
        return std::nullopt;
    }
    // w is --dealer or --pone.
    if (q.dealerNamed && *q.dealer != (w == "--dealer"))
        return std::string("give one of --dealer and --pone, not both");
    // Naming the same seat twice passes. A seat that came from --serve is simply overwritten here,
    // because parse has cleared dealerNamed before the command's own words are read.
    q.dealer = w == "--dealer";
    q.dealerNamed = true;
    return std::nullopt;
}

bool isCommon(const std::string& word) { return word == "--level" || word == "--dealer" || word == "--pone"; }

// Appends the card's id to the list, or returns the message and leaves the list as it was.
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
    // Three digits at most keep std::stoi from overflowing, and the digit test shuts out signs and
    // spaces. An empty text, such as the second half of "90,", gives nothing.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = std::stoi(text);
    // A game of cribbage ends at 121, so 120 is the highest score anyone can still be playing at:
    // "120" is read and "121" is not.
    return value <= 120 ? std::optional<int>(value) : std::nullopt;
}

// Reads the words after the command into q, which may hold --serve's options already; the first
// thing wrong, if any.
std::optional<std::string> parse(const std::vector<std::string>& words, Question& q)
{
    // Keeps q.dealer but forgets who set it, which makes the seat from --serve a mere default.
    // With --serve --dealer, a line that says --pone is then answered for the pone; without this
    // reset it would be refused for giving both.
    q.dealerNamed = false;
    // Starts at 1 because words[0] is the command, which answer has already put in q.command.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Takes the value after an option, moving the loop's own i past it. If an option or the
        // end follows, i stays put and the caller reports the missing value.
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 < words.size() && !isOption(words[i + 1]))
                return words[++i];
            return std::nullopt;
        };
        // Reads cards up to the next option. None at all is no error, so "--pile" alone means an
        // empty pile, and giving the same option again adds to its list.
        auto cardsAfter = [&](std::vector<int>& into) -> std::optional<std::string> {
            while (i + 1 < words.size() && !isOption(words[i + 1]))
                if (auto error = readCard(words[++i], into))
                    return error;
            return std::nullopt;
        };
        if (isCommon(w)) {
            if (auto error = parseCommon(words, i, q))
                return error;
        } else if (q.command == "play" && w == "--go") {
            q.go = true;
        } else if (q.command == "play" && w == "--mine") {
            const std::optional<std::string> n = next();
            if (!n || n->empty() || n->size() > 2 || !std::all_of(n->begin(), n->end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::string("--mine takes how many of the pile's top cards are one's own, a number");
            // The comparison with the pile waits until all words are read, since --pile may come
            // after --mine. Two digits at most keep std::stoi in range.
            q.mine = std::stoi(*n);
        } else if (w == "--best" && q.command == "discard") {
            q.best = true;
        } else if (q.command == "play" && (w == "--hand" || w == "--pile" || w == "--played")) {
            if (auto error = cardsAfter(w == "--hand" ? q.hand : w == "--pile" ? q.pile : q.played))
                return error;
        } else if (q.command == "play" && w == "--starter") {
            const std::optional<std::string> card = next();
            if (!card)
                return std::string("--starter takes one card");
            // readCard appends to a list, so a list of one serves here. A second card after
            // --starter is not taken and ends up as an unexpected word.
            std::vector<int> one;
            if (auto error = readCard(*card, one))
                return error;
            q.starter = one.front();
        } else if (q.command == "play" && w == "--scores") {
            const std::optional<std::string> both = next();
            // npos covers both a missing value and a value without a comma. "90,100" splits into
            // "90" and "100"; in "1,2,3" the second half is "2,3", which readScore refuses for its
            // comma.
            const std::size_t comma = both ? both->find(',') : std::string::npos;
            const std::optional<int> mine = comma != std::string::npos ? readScore(both->substr(0, comma)) : std::nullopt;
            const std::optional<int> theirs = comma != std::string::npos ? readScore(both->substr(comma + 1)) : std::nullopt;
            if (!mine || !theirs)
                return std::string("--scores takes MINE,THEIRS, two numbers from 0 to 120");
            q.myScore = *mine;
            q.theirScore = *theirs;
        } else if (isOption(w)) {
            // Options of the other command end here too, such as --hand with discard or --best
            // with play.
            return "unknown option " + w + " for " + q.command;
        } else if (q.command == "discard") {
            if (auto error = readCard(w, q.cards))
                return error;
        } else {
            return "unexpected \"" + w + "\": cards follow --hand, --pile or --played";
        }
    }
    // The seat may also have come from --serve's options, so only a question with neither source
    // fails.
    if (!q.dealer)
        return std::string("say whose crib it is: --dealer or --pone");
    // The checks from here on compare several options with each other, so they run after the loop
    // and the order of the options does not matter.
    const int pileCards = static_cast<int>(q.pile.size());
    if (q.mine && *q.mine > pileCards)
        return "--mine " + std::to_string(*q.mine) + " is more than the " + std::to_string(pileCards) +
               " cards of --pile";
    if (q.go && pileCards == 0)
        return std::string("--go needs the pile the opponent could not lay on");
    // An optional compared with 0 is equal only when it holds 0. A missing --mine therefore
    // passes, and play then takes it as 1.
    if (q.go && q.mine == 0)
        return std::string("--go: the opponent said go on one's own card, so --mine is at least 1");
    // Every card named anywhere in the question goes into one list, so that a card held in the
    // hand and also lying in the pile is caught, not just a repeat within one option.
    std::vector<int> all = q.cards;
    for (const std::vector<int>* more : {&q.hand, &q.pile, &q.played})
        all.insert(all.end(), more->begin(), more->end());
    if (q.starter != 0)
        all.push_back(q.starter);
    // Sorting puts equal ids side by side, which is what adjacent_find needs to see a repeat.
    std::sort(all.begin(), all.end());
    if (auto twice = std::adjacent_find(all.begin(), all.end()); twice != all.end())
        return "card " + nameOfCard(*twice) + " is given twice";
    return std::nullopt;
}

// One line of a ranking. The fixed widths keep the columns aligned: a crib of 1.5 is printed as "
// +1.50" and one of -4.25 as " -4.25".
std::string figures(const DiscardChoice& c, bool withPegging)
{
    char line[128];
    // Stays an empty string when pegging is not wanted, so the same format below serves both
    // cases.
    char pegging[24] = "";
    if (withPegging)
        std::snprintf(pegging, sizeof pegging, "  peg %+5.2f", c.pegging);
    std::snprintf(line, sizeof line, "%s %s  hand %5.2f  crib %+6.2f%s  total %6.2f", nameOfCard(c.thrown[0]).c_str(),
                  nameOfCard(c.thrown[1]).c_str(), c.hand, c.crib, pegging, c.total);
    return line;
}

AdvisorAnswer discard(const Question& q, bool oneLine)
{
    // parse accepts any number of cards; this check is what lets the copy below fill the array of
    // six exactly.
    if (q.cards.size() != 6)
        return fail("discard needs six cards, got " + std::to_string(q.cards.size()));
    std::array<int, 6> six{};
    std::copy(q.cards.begin(), q.cards.end(), six.begin());
    DiscardSituation situation;
    situation.dealer = *q.dealer;
    const bool master = q.level == BotLevel::MASTER;
    // The normal level is ranked as an expert here as well, because its lines show the expert's
    // figures; only the order is changed below.
    std::vector<DiscardChoice> ranked = ExpertBot::rankDiscards(six, situation, master ? BotLevel::MASTER : BotLevel::EXPERT);
    if (q.level == BotLevel::NORMAL) {
        // The normal player's order: what the four kept cards weigh by themselves, ties in deal order.
        auto weight = [](const DiscardChoice& c) {
            RFBHandClass kept;
            for (int id : c.kept)
                kept.addCard(id);
            return Bot::keptWeight(kept, kPlayLevel);
        };
        // Starts again from the ways in deal order, because the ranked list has lost that order
        // and ties are to be settled by it.
        std::vector<DiscardChoice> inOrder = ExpertDiscard::ways(six);
        // Swaps each way for the ranked entry with the same two thrown cards, which brings its
        // figures along. The result of find_if is used without a test, so ranked must hold every
        // way, with the two cards in the same order.
        for (DiscardChoice& c : inOrder)
            c = *std::find_if(ranked.begin(), ranked.end(), [&](const DiscardChoice& r) { return r.thrown == c.thrown; });
        // The sort must be stable: with equal weights, the way that comes first in deal order
        // stays first.
        std::stable_sort(inOrder.begin(), inOrder.end(),
                         [&](const DiscardChoice& a, const DiscardChoice& b) { return weight(a) > weight(b); });
        ranked = inOrder;
    }
    // Comes after the reordering, so the pair is the favourite of the level that was asked for.
    if (q.best)
        return {0, nameOfCard(ranked.front().thrown[0]) + " " + nameOfCard(ranked.front().thrown[1]), ""};
    std::string text;
    // The separator goes before each entry but the first, so the text ends without one. Pegging
    // figures are shown for the master level only.
    for (const DiscardChoice& c : ranked)
        text += (text.empty() ? "" : oneLine ? "; " : "\n") + figures(c, master);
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
    // Exactly 31 passes; only a pile that could not have been laid is refused.
    if (count > 31)
        return fail("the pile counts " + std::to_string(count) + ", more than 31");
    // Each seat keeps four: what is laid beyond one's own laid cards is the opponent's.
    const int mineLaid = 4 - static_cast<int>(q.hand.size());
    // With two cards in hand, two of one's own are laid. If the pile has three cards and two were
    // played earlier, five are laid in all, so three are the opponent's and theirCards below
    // becomes 1.
    const int theirsLaid = static_cast<int>(q.pile.size() + q.played.size()) - mineLaid;
    // Below zero, fewer cards are laid than have left one's own hand; above four, the opponent
    // would have laid more than a seat keeps.
    if (theirsLaid < 0 || theirsLaid > 4)
        return fail("the cards do not add up: " + std::to_string(q.hand.size()) + " in hand and " +
                    std::to_string(q.pile.size() + q.played.size()) + " laid, but each seat keeps four");
    // An explicit --mine wins. Otherwise the top card is the opponent's, except after --go, which
    // is said on one's own card.
    const int mineOnTop = q.mine.value_or(q.go ? 1 : 0);
    if (mineOnTop > mineLaid)
        return fail("the cards do not add up: --mine " + std::to_string(mineOnTop) + " with " +
                    std::to_string(q.hand.size()) + " in hand, but each seat keeps four");
    // Below the top cards that are one's own lies the opponent's card they were laid on.
    if (mineOnTop > 0 && mineOnTop < static_cast<int>(q.pile.size()) && theirsLaid == 0)
        return fail("the cards do not add up: --mine " + std::to_string(mineOnTop) +
                    " leaves cards of the pile to the opponent, who laid none");
    // 0 stands for laying nothing and is printed as "go" at the end.
    int card = 0;
    // Expert and master are shown the whole position. The normal player gets only the hand and the
    // pile, so the starter, the scores, --mine and --played are checked but do not change its
    // answer.
    if (q.level != BotLevel::NORMAL) {
        PeggingView v;
        v.hand = q.hand;
        v.pile = q.pile;
        v.mineOnTop = mineOnTop;
        v.played = q.played;
        v.starter = q.starter;
        // From 0 to 4, thanks to the check on theirsLaid above.
        v.theirCards = 4 - theirsLaid;
        v.dealer = *q.dealer;
        v.myScore = q.myScore;
        v.theirScore = q.theirScore;
        card = ExpertBot::choosePlay(v, q.level);
    } else {
        card = Bot::cardToLay(q.hand, q.pile, kPlayLevel);
    }
    return {0, card == 0 ? "go" : nameOfCard(card), ""};
}

// Splits at any white space, so tabs and a carriage return at the end of a line disappear. A blank
// line gives no words.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

}

// Written by hand, so a change to the options or limits in parse and checkServeOptions has to be
// repeated here.
const char* Advisor::usage()
{
    return "usage: cribbage-advisor discard [--level L] --dealer|--pone [--best] C C C C C C\n"
           "       cribbage-advisor play [--level L] --hand C.. [--pile C..] [--go] [--mine N]\n"
           "                             [--played C..] [--starter C] [--scores MINE,THEIRS] --dealer|--pone\n"
           "       cribbage-advisor --serve [--level L] [--dealer|--pone]\n"
           "       cribbage-advisor verify --commitment HEX --seed HEX [--cut N [--cut N]]\n"
           "       cribbage-advisor --help | --version\n"
           "Advice for two-handed cribbage from the game's computer players. --level L is normal, expert\n"
           "(the default) or master.\n"
           "  discard  the 15 ways to throw two of the six cards, best first, each with the kept hand's\n"
           "           expected points over the 46 start cards, the crib's (+ for one's own, - for the\n"
           "           opponent's), at the master level what the kept cards are expected to peg, and\n"
           "           their total; the normal level ranks them as the normal player weighs them.\n"
           "           --best prints only the two cards to throw.\n"
           "  play     the card to lay, or go: --hand the cards held, --pile this count's cards in order,\n"
           "           --played the cards of the earlier counts of this deal, --starter the start card,\n"
           "           --scores both scores (they matter near the end of a game). The top card of --pile\n"
           "           is taken for the opponent's unless --mine N says how many of the pile's top cards\n"
           "           are one's own (0 to 4); --go says the opponent said go on this count, on one's own\n"
           "           card (so --mine is 1 unless given). One's own show is taken for an average one.\n"
           "  --serve  reads one command a line (without the program name) and answers each with one\n"
           "           line; a ranking comes back on one line, separated by \"; \", a bad one as \"error: ...\".\n"
           "           --level and --dealer or --pone given here hold for every line that does not give\n"
           "           its own.\n"
           "  verify   checks a deal of the game server: that SHA-256 of --seed is --commitment, and the\n"
           "           cards the seed deals each seat, the start card and the cards cut at each --cut place\n"
           "           (see cribbage-advisor verify --help).\n"
           "Cards are rank then suit: A 2 3 4 5 6 7 8 9 T J Q K, then S H D C, as TH or 5S.\n"
           "Exits with status 2, and says why, on a bad card, a bad count, a bad option or a bad command.\n";
}

AdvisorAnswer Advisor::answer(const std::vector<std::string>& words, bool oneLine,
                              const std::vector<std::string>& serveOptions)
{
    // The command is settled first because parse decides by q.command which options it accepts.
    if (words.empty() || (words[0] != "discard" && words[0] != "play"))
        return fail(words.empty() ? "no command: discard or play" : "unknown command \"" + words[0] + "\": discard or play");
    Question q;
    q.command = words[0];
    // Read before the command's words, so that those can override them. parseCommon takes any word
    // but --level for a seat, so the list must already have passed checkServeOptions, as run sees
    // to. It also moves i past a level's name.
    for (std::size_t i = 0; i < serveOptions.size(); ++i)
        if (const std::optional<std::string> error = parseCommon(serveOptions, i, q))
            return fail(*error);
    if (const std::optional<std::string> error = parse(words, q))
        return fail(*error);
    return q.command == "discard" ? discard(q, oneLine) : play(q);
}

std::optional<std::string> Advisor::checkServeOptions(const std::vector<std::string>& options)
{
    // A trial reading into a Question that is thrown away, so that bad options are reported before
    // the first line is read. A missing seat is no error here, since each line may name its own.
    Question q;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!isCommon(options[i]))
            return "unknown option \"" + options[i] + "\" for --serve: it takes --level L, --dealer or --pone";
        if (const std::optional<std::string> error = parseCommon(options, i, q))
            return error;
    }
    return std::nullopt;
}

int Advisor::serve(std::istream& in, std::ostream& out, const std::vector<std::string>& options)
{
    // Each line gets exactly one line back, even a blank or a bad one, so the caller can match
    // answers to questions by counting.
    for (std::string line; std::getline(in, line);) {
        const AdvisorAnswer a = answer(wordsOf(line), true, options);
        // Flushed at once, since a program at the other end of a pipe may wait for this answer
        // before it sends its next line.
        out << (a.status == 0 ? a.text : "error: " + a.error) << '\n' << std::flush;
    }
    return 0;
}

int Advisor::run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    // Recognised only as the sole word; with others beside it, the words go on to answer and are
    // refused as an unknown command.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usage();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "cribbage-advisor " << kCribVersion << '\n';
        return 0;
    }
    // verify has options of its own, --help among them, so its words are passed on unread.
    if (!args.empty() && args[0] == "verify") {
        return DealVerify::run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    if (!args.empty() && args[0] == "--serve") {
        const std::vector<std::string> options(args.begin() + 1, args.end());
        if (const std::optional<std::string> error = checkServeOptions(options)) {
            err << "cribbage-advisor: " << *error << "\nsee --help\n";
            return 2;
        }
        return serve(in, out, options);
    }
    const AdvisorAnswer a = answer(args, false);
    if (a.status != 0) {
        // The full usage is shown only when no words were given at all; after a mistake, the
        // message and a pointer to --help are enough.
        err << "cribbage-advisor: " << a.error << "\n" << (args.empty() ? usage() : "see --help\n");
        return a.status;
    }
    out << a.text << '\n';
    return 0;
}
