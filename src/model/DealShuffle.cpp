/*
 * Turns a 32-byte seed into a deck that comes out the same on every run, and lays such a deck on a
 * pile. Seed and use select a ChaCha20 stream, which is read as 32-bit words; each accepted word
 * gives one place, and the places drive the swaps. The order of draws is part of the result, so
 * one draw more or fewer changes the swaps that follow.
 */
#include "model/DealShuffle.h"

#include "util/Sha256.h"

#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// libsodium must be set up once before its random source is used; hashing and the stream need
// nothing, but calling it first everywhere costs a check.
void ready()
{
    // The static makes the setup run once, even with several threads; sodium_init returns 1 when
    // the library was already set up, so only a negative result is a failure.
    static const bool ok = sodium_init() >= 0;
    if (!ok) {
        // Without the library's random source no seed can be drawn: nothing sound to go on with.
        std::abort();
    }
}

// The stream's 32-bit words in order, 16 to a 64-byte ChaCha20 block.
class Words {
public:
    Words(const DealShuffle::Seed& seed, DealShuffle::Use use) : m_seed(seed)
    {
        m_nonce[0] = static_cast<unsigned char>(use);
    }

    std::uint32_t next()
    {
        if (m_at == m_block.size()) {
            const std::array<unsigned char, 64> zeros{};
            // Encrypting zeros yields the bare key stream. The counter goes up after use, so the
            // first block is number 0.
            crypto_stream_chacha20_ietf_xor_ic(m_block.data(), zeros.data(), zeros.size(), m_nonce.data(),
                                               m_counter++, m_seed.data());
            m_at = 0;
        }
        const unsigned char* b = m_block.data() + m_at;
        m_at += 4;
        // Shifting the bytes together gives the same word on big-endian and little-endian
        // machines.
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }

private:
    // Held by reference, so the seed must outlive this object.
    const DealShuffle::Seed& m_seed;
    std::array<unsigned char, crypto_stream_chacha20_ietf_NONCEBYTES> m_nonce{};
    std::array<unsigned char, 64> m_block{};
    // Starting at the end of the block makes the first call to next() fill it.
    std::size_t m_at = 64;
    std::uint32_t m_counter = 0;
};

// Uniform in 0..n-1: words in the top, uneven part of the range are drawn again.
int below(Words& words, std::uint32_t n)
{
    const std::uint64_t range = std::uint64_t{1} << 32;
    // For n = 52 the remainder is 48, so the top 48 words are redrawn. It needs 64 bits: when n is
    // a power of two the limit is 2^32 itself.
    const std::uint64_t limit = range - range % n;
    for (;;) {
        const std::uint32_t w = words.next();
        if (w < limit) {
            return static_cast<int>(w % n);
        }
    }
}

int digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

DealShuffle::Seed DealShuffle::freshSeed()
{
    ready();
    Seed seed{};
    randombytes_buf(seed.data(), seed.size());
    return seed;
}

DealShuffle::Commitment DealShuffle::commitment(const Seed& seed)
{
    static_assert(crypto_stream_chacha20_ietf_KEYBYTES == kSeedBytes);
    return Sha256::of(seed.data(), seed.size());
}

DealShuffle::Deck DealShuffle::deck(const Seed& seed, Use use)
{
    Deck cards{};
    for (int i = 0; i < 52; ++i) {
        cards[static_cast<std::size_t>(i)] = i + 1;
    }
    Words words(seed, use);
    for (int i = 51; i >= 1; --i) {
        const int j = below(words, static_cast<std::uint32_t>(i + 1));
        std::swap(cards[static_cast<std::size_t>(i)], cards[static_cast<std::size_t>(j)]);
    }
    return cards;
}

void DealShuffle::lay(RFBHandClass& pile, const Deck& deck)
{
    pile.clear();
    // Walks the deck backwards so that deck[0], the top card, is added last.
    for (auto it = deck.rbegin(); it != deck.rend(); ++it) {
        RfbCardClass card(*it);
        card.color = (*it % 2 == 1) ? RFB_CARD_COLOR_ODD : RFB_CARD_COLOR_EVEN;
        card.faceUpPublic = false;
        card.faceUpOwner = false;
        pile.addCard(card);
    }
}

std::optional<std::array<unsigned char, 32>> DealShuffle::fromHex(const std::string& text)
{
    std::array<unsigned char, 32> bytes{};
    // With the length settled here, the index 2 * i + 1 below stays within the text.
    if (text.size() != 2 * bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digit(text[2 * i]);
        const int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167.
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return bytes;
}

std::string DealShuffle::hexOf(const unsigned char* bytes, std::size_t count)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}
