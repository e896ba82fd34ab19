/*
 * Creates, stores and uses an Ed25519 key pair for challenge proofs. Only the 32-byte seed goes to
 * disk; fromSeed derives both halves from it, so the same file gives the same public id on each
 * load. sign and verify build their message through the same helper, so both sides cover identical
 * bytes. Local seed buffers are wiped once the pair exists or the attempt has failed.
 */
#include "records/PlayerKey.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tuple>

namespace {

// Length without the terminating zero: 18 bytes of text, so a proof message is 18 + 32 = 50 bytes.
constexpr std::size_t kContextLength = std::char_traits<char>::length(PlayerKey::kProofContext);

// Runs sodium_init once per process and remembers the outcome. It returns 1 when the library was
// already initialised, so anything from 0 up counts as ready.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

using ProofMessage = std::array<std::uint8_t, kContextLength + std::tuple_size_v<PlayerKey::Challenge>>;

ProofMessage proofMessage(const PlayerKey::Challenge& challenge)
{
    ProofMessage message{};
    std::memcpy(message.data(), PlayerKey::kProofContext, kContextLength);
    std::memcpy(message.data() + kContextLength, challenge.data(), challenge.size());
    return message;
}

// Reads exactly `size` bytes; false on anything else (a short or longer file, an error).
bool readExactly(int fd, std::uint8_t* bytes, std::size_t size)
{
    std::size_t got = 0;
    // read may deliver fewer bytes than asked, so the rest is requested until `size` is reached; a
    // signal's interruption is retried.
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    // Only an end of file here proves the length: a 33-byte file is refused rather than cut to 32.
    std::uint8_t extra = 0;
    return ::read(fd, &extra, 1) == 0;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    std::size_t put = 0;
    // write may take only part of the bytes, so it continues from where the last call stopped.
    while (put < size) {
        const ssize_t n = ::write(fd, bytes + put, size - put);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        put += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

PlayerKey PlayerKey::fromSeed(const std::array<std::uint8_t, 32>& seed)
{
    sodiumReady();
    PlayerKey key;
    crypto_sign_seed_keypair(key.m_public.data(), key.m_secret.data(), seed.data());
    return key;
}

PlayerKey PlayerKey::generate()
{
    sodiumReady();
    std::array<std::uint8_t, 32> seed{};
    randombytes_buf(seed.data(), seed.size());
    PlayerKey key = fromSeed(seed);
    sodium_memzero(seed.data(), seed.size());
    return key;
}

// Opens an existing seed file or, only when the path does not exist, makes a new one. Other open
// errors give none, so a key that is present but unreadable is never replaced by a fresh one.
std::optional<PlayerKey> PlayerKey::loadOrCreate(const std::string& path)
{
    if (!sodiumReady()) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 32> seed{};
    // O_NOFOLLOW makes open fail on a symbolic link at the path's last part, and with an error
    // other than ENOENT, so no key is created in that case either.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        // The checks go through the open descriptor, so they concern the very file being read. A
        // file with any group or other permission bits must accept mode 0600, or its key is not
        // used.
        struct stat st {};
        const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readExactly(fd, seed.data(), seed.size()) &&
                        ((st.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
        ::close(fd);
        if (!ok) {
            sodium_memzero(seed.data(), seed.size());
            return std::nullopt;
        }
    } else if (errno == ENOENT) {
        // Written whole beside the place, then moved there: a crash leaves no half key.
        const std::string partial = path + ".new";
        ::unlink(partial.c_str());
        // O_EXCL insists on a file made by this call, so mode 0600 applies from its first byte.
        fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return std::nullopt;
        }
        randombytes_buf(seed.data(), seed.size());
        // fsync comes before the rename so that the final name does not appear ahead of the seed's
        // bytes on disk.
        const bool written = writeAll(fd, seed.data(), seed.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written || ::rename(partial.c_str(), path.c_str()) != 0) {
            ::unlink(partial.c_str());
            sodium_memzero(seed.data(), seed.size());
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    PlayerKey key = fromSeed(seed);
    sodium_memzero(seed.data(), seed.size());
    return key;
}

// The length pointer may be null because an Ed25519 signature is 64 bytes, the size of Signature.
PlayerKey::Signature PlayerKey::sign(const Challenge& challenge) const
{
    const ProofMessage message = proofMessage(challenge);
    Signature signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), m_secret.data());
    return signature;
}

// Answers false both for a wrong signature and when libsodium could not start.
bool PlayerKey::verify(const PublicKey& publicKey, const Challenge& challenge, const Signature& signature)
{
    if (!sodiumReady()) {
        return false;
    }
    const ProofMessage message = proofMessage(challenge);
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

std::string PlayerKey::publicIdOf(const PublicKey& publicKey)
{
    static const char* digits = "0123456789abcdef";
    std::string id;
    id.reserve(publicKey.size() * 2);
    for (std::uint8_t b : publicKey) {
        // High half first: byte 0xA7 becomes "a7".
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}
