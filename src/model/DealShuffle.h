#pragma once

#include "model/RFBHandClass.h"

#include <array>
#include <optional>
#include <string>

// How a deal's deck is made from its seed, so that anybody holding the seed can make it again
// (docs/protocol.md, "Checkable deals", gives the same steps for other programs):
//   commitment = SHA-256(seed), the 32 seed bytes alone;
//   stream     = ChaCha20 (RFC 8439) keyed by the seed, 12-byte nonce (use, 0, 0, ..., 0), block
//                counter from 0: the cipher's output for a message of zeros;
//   deck       = ids 1..52 in order, then for i = 51 down to 1 a Fisher-Yates swap of place i with
//                place j, j uniform in 0..i: the stream's next 32-bit little-endian word w, drawn
//                again while w >= 2^32 - (2^32 mod (i + 1)), and j = w mod (i + 1).
// The deck is listed top card first: in the deal the first seat takes places 0-5, the second
// 6-11, and place 12 is the start card. Spread for the cut, place p of the table pile is place p
// of the cut deck.
class DealShuffle {
public:
    static constexpr std::size_t kSeedBytes = 32;
    using Seed = std::array<unsigned char, kSeedBytes>;
    using Commitment = std::array<unsigned char, 32>;
    using Deck = std::array<int, 52>;

    // Which deck of a deal a stream makes: the one dealt, or the one spread for the cut for the
    // deal (only the first deal of a game has one). The value is the nonce's first byte.
    enum class Use : unsigned char { Deal = 0, Cut = 1 };

    // 32 bytes from the operating system's random source.
    static Seed freshSeed();
    static Commitment commitment(const Seed& seed);
    static Deck deck(const Seed& seed, Use use = Use::Deal);
    // Fills the pile with the deck, face down, top card last as piles keep it.
    static void lay(RFBHandClass& pile, const Deck& deck);

    // Lower-case hex, two digits a byte.
    template <std::size_t N>
    static std::string hex(const std::array<unsigned char, N>& bytes)
    {
        return hexOf(bytes.data(), N);
    }
    // Exactly 64 hex digits (either case) as 32 bytes; nothing otherwise.
    static std::optional<std::array<unsigned char, 32>> fromHex(const std::string& text);

private:
    static std::string hexOf(const unsigned char* bytes, std::size_t count);
};
