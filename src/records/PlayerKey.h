#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A player's key: an Ed25519 key pair made from the system's randomness. The secret half stays
// in one file of the app's data folder that only its user may read; the public half is the
// player's public id. A proof is a signature of the server's challenge (docs/protocol.md, "Player
// keys and records"), so the secret never travels and a recorded proof fits no other challenge.
class PlayerKey {
public:
    using PublicKey = std::array<std::uint8_t, 32>;
    using Challenge = std::array<std::uint8_t, 32>;
    using Signature = std::array<std::uint8_t, 64>;

    // The key kept in `path`, made and written there (mode 0600) when there is none yet. None
    // when the file cannot be read or written, or holds something that is no key; a file that
    // others may read is made the user's alone first.
    static std::optional<PlayerKey> loadOrCreate(const std::string& path);
    // A key that lives in memory only (tests, tools).
    static PlayerKey generate();

    const PublicKey& publicKey() const { return m_public; }
    Signature sign(const Challenge& challenge) const;

    // Whether `signature` is the proof of `publicKey` over `challenge`.
    static bool verify(const PublicKey& publicKey, const Challenge& challenge, const Signature& signature);
    // The public id as the records keep it: 64 lowercase hex digits.
    static std::string publicIdOf(const PublicKey& publicKey);

    // What is signed: this text, then the challenge.
    static constexpr const char* kProofContext = "crib-player-key-v1";

private:
    PlayerKey() = default;
    // Both halves from the 32-byte seed.
    static PlayerKey fromSeed(const std::array<std::uint8_t, 32>& seed);

    PublicKey m_public{};
    // libsodium's secret key: the seed and the public key.
    std::array<std::uint8_t, 64> m_secret{};
};
