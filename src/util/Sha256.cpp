#include "util/Sha256.h"

#include <cstdlib>
#include <sodium.h>

Sha256::Digest Sha256::of(const void* data, std::size_t size)
{
    // Safe to call from any thread, and again; a library that cannot start is no place to hash.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        std::abort();
    }
    Digest digest{};
    crypto_hash_sha256(digest.data(), static_cast<const unsigned char*>(data), size);
    return digest;
}
