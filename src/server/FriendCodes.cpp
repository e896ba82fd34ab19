/*
 * Draws random codes that lead a friend to a waiting room, and tells later whether a code is open,
 * used, expired or unknown. One map holds open and ended codes alike, and the caller hands in the
 * time. Lookups compare the text exactly, so typed codes need normalized first.
 */
#include "server/FriendCodes.h"

#include "net/RfbProtocol.h"
#include "util/SystemRandom.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

constexpr std::size_t kAlphabetSize = std::char_traits<char>::length(rfbFriendCodeAlphabet);
// Bytes at or above the largest multiple of the alphabet's size are drawn again, so every letter
// is as likely as any other.
constexpr unsigned kFairBytes = 256 / kAlphabetSize * kAlphabetSize;

std::optional<std::string> drawCode()
{
    std::string code;
    while (code.size() < static_cast<std::size_t>(rfbFriendCodeLength)) {
        std::array<unsigned char, 16> bytes{};
        if (!SystemRandom::fill(bytes.data(), bytes.size())) {
            return std::nullopt;
        }
        for (unsigned char b : bytes) {
            // With 31 letters the limit is 8 * 31 = 248: bytes 248 to 255 would favour the first
            // eight letters. Skipped bytes can leave a batch short, hence the outer loop.
            if (b < kFairBytes && code.size() < static_cast<std::size_t>(rfbFriendCodeLength)) {
                code.push_back(rfbFriendCodeAlphabet[b % kAlphabetSize]);
            }
        }
    }
    return code;
}

} // namespace

std::string FriendCodes::normalized(const std::string& code)
{
    std::string upper = code;
    for (char& c : upper) {
        // toupper is undefined for negative values, which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

bool FriendCodes::wellFormed(const std::string& code)
{
    if (code.size() != static_cast<std::size_t>(rfbFriendCodeLength)) {
        return false;
    }
    for (char c : code) {
        // strchr also matches the terminator, so a zero byte needs its own test.
        if (c == '\0' || std::strchr(rfbFriendCodeAlphabet, c) == nullptr) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> FriendCodes::issue(int roomId, time_t now, int seconds)
{
    forgetOld(now);
    // 31^5 codes: a few draws find a free one among any number of tables a server holds.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::optional<std::string> code = drawCode();
        if (!code) {
            return std::nullopt;
        }
        if (m_codes.count(*code) == 0) {
            m_codes[*code] = Entry{roomId, Standing::Open, now + seconds, seconds};
            return code;
        }
    }
    return std::nullopt;
}

FriendCodes::Found FriendCodes::find(const std::string& code, time_t now)
{
    auto it = m_codes.find(code);
    if (it == m_codes.end()) {
        return {Standing::Wrong, 0};
    }
    Entry& entry = it->second;
    // Issued at 100 for 60 seconds, a code first asked about at 170 turns Expired until 230; from
    // 230 on it is Wrong and erased.
    if (entry.standing == Standing::Open && now >= entry.until) {
        entry = Entry{entry.roomId, Standing::Expired, now + entry.seconds, entry.seconds};
    }
    if (entry.standing != Standing::Open && now >= entry.until) {
        m_codes.erase(it);
        return {Standing::Wrong, 0};
    }
    return {entry.standing, entry.roomId};
}

void FriendCodes::end(const std::string& code, Standing why, time_t now)
{
    auto it = m_codes.find(code);
    // Only an open code can end, so a second call neither changes the reason nor prolongs the
    // memory.
    if (it != m_codes.end() && it->second.standing == Standing::Open) {
        it->second = Entry{it->second.roomId, why, now + it->second.seconds, it->second.seconds};
    }
}

void FriendCodes::forgetOld(time_t now)
{
    // An open code nobody asked about after its end is forgotten as late as one that was.
    std::erase_if(m_codes, [now](const auto& entry) {
        const Entry& e = entry.second;
        return now >= (e.standing == Standing::Open ? e.until + e.seconds : e.until);
    });
}
