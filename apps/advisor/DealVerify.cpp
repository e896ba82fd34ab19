/*
 * Checks that a deal's seed hashes to its commitment and prints the cards which that seed deals.
 * DealVerify::run lets ProgramOptions fill its local variables through callbacks, compares the
 * hash, and only then replays the deal. ProgramOptions writes to C files, so Captured gathers that
 * text in memory for the caller's streams. Each step returns early on failure, so cards are
 * printed only for a matching seed and possible cuts.
 */
#include "DealVerify.h"

#include "CardNames.h"

#include "model/DealReplay.h"
#include "model/DealShuffle.h"
#include "util/ProgramOptions.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace {

// What ProgramOptions writes to a FILE, for the advisor's streams.
class Captured {
public:
    Captured() : m_file(open_memstream(&m_text, &m_size)) {}
    // The file is closed first, because closing may still write to the buffer and update its
    // address. The buffer belongs to the caller of open_memstream and has to be freed here.
    ~Captured()
    {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
        std::free(m_text);
    }
    // A copy would close the same file and free the same buffer a second time.
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    std::FILE* file() const { return m_file; }
    std::string text()
    {
        // m_text and m_size are brought up to date only by a flush or a close, so reading them
        // without this could miss the latest text.
        std::fflush(m_file);
        return std::string(m_text, m_size);
    }

private:
    // This and m_size must stay above m_file: members are initialised in the order of declaration,
    // and open_memstream is given the addresses of both.
    char* m_text = nullptr;
    std::size_t m_size = 0;
    std::FILE* m_file;
};

std::string names(const std::array<int, 6>& cards)
{
    std::string text;
    for (int id : cards) {
        text += (text.empty() ? "" : " ") + nameOfCard(id);
    }
    return text;
}

} // namespace

int DealVerify::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::optional<DealShuffle::Commitment> commitment;
    std::optional<DealShuffle::Seed> seed;
    std::vector<int> cuts;
    ProgramOptions options("cribbage-advisor verify", "--commitment HEX --seed HEX [--cut N [--cut N]]",
                           "Checks a deal of the game server: that SHA-256 of the seed is the commitment the server\n"
                           "sent before the deal, and what the seed deals: the six cards of each seat, the start card\n"
                           "and, for a game's first deal, the cards cut at the places given (docs/protocol.md).");
    options.value("--commitment", "HEX", "the deal's commitment, 64 hex digits", [&](const std::string& v) {
        commitment = DealShuffle::fromHex(v);
        return commitment.has_value();
    });
    options.value("--seed", "HEX", "the deal's seed, 64 hex digits", [&](const std::string& v) {
        seed = DealShuffle::fromHex(v);
        return seed.has_value();
    });
    options.value("--cut", "N", "a place cut at in the spread deck, 0 to 51; once for each cut, in order",
                  [&](const std::string& v) {
                      if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos) {
                          return false;
                      }
                      // Kept in the order given, as each cut depends on those before it and the
                      // output pairs cuts[i] with the i-th card.
                      cuts.push_back(std::stoi(v));
                      return cuts.back() <= 51;
                  });
    options.epilogue("Exit status: 0 when the seed matches the commitment, 1 when it does not, 2 for a bad question.");
    // The first word takes the place of the program's name in argv.
    std::vector<std::string> words = {"cribbage-advisor verify"};
    words.insert(words.end(), args.begin(), args.end());
    // Holds pointers into the strings of words, so words must be complete by now and stay
    // unchanged until parse is done.
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    Captured said;
    Captured complaint;
    const std::optional<int> status =
        options.parse(static_cast<int>(argv.size()), argv.data(), said.file(), complaint.file());
    out << said.text();
    if (status) {
        err << complaint.text();
        return *status;
    }
    // Either option may simply have been left out, which is checked here, once all words are read.
    if (!commitment || !seed) {
        options.fail(!commitment ? "--commitment is needed" : "--seed is needed", complaint.file());
        err << complaint.text();
        return 2;
    }
    if (DealShuffle::commitment(*seed) != *commitment) {
        err << "cribbage-advisor verify: the seed does not match the commitment: SHA-256 of the seed is "
            << DealShuffle::hex(DealShuffle::commitment(*seed)) << "\n";
        return 1;
    }
    const DealReplay replay(*seed);
    // Every cut takes a card out of the spread deck. After "--cut 3" only places 0 to 50 are left,
    // so a second "--cut 51" passes the option's own check and fails here.
    const std::optional<std::vector<int>> cutCards = replay.cutCards(cuts);
    if (!cutCards) {
        options.fail("a cut place is past the cards left in the spread deck (52, less one for each cut before it)",
                     complaint.file());
        err << complaint.text();
        return 2;
    }
    out << "commitment: matches the seed\n"
        << "first seat: " << names(replay.dealtTo(0)) << "\n"
        << "second seat: " << names(replay.dealtTo(1)) << "\n"
        << "start card: " << nameOfCard(replay.starter()) << "\n";
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        out << "cut at place " << cuts[i] << ": " << nameOfCard((*cutCards)[i]) << "\n";
    }
    return 0;
}
