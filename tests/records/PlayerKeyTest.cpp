/*
 * Checks the player's key file and the proofs made with the key. Each file test works in a folder
 * of its own: loadOrCreate makes the key on the first call and must read the same one back later,
 * with the file's mode put right on the way. The proof test needs no file and signs a challenge
 * with a generated key.
 */
#include "records/PlayerKey.h"
#include "records/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PlayerKeyFile : public ::testing::Test {
protected:
    std::string path() const { return m_folder.file("player.key"); }
    static unsigned modeOf(const std::string& file)
    {
        struct stat st {};
        ::stat(file.c_str(), &st);
        // Drops the file type bits, which would spoil a comparison with 0600.
        return st.st_mode & 0777;
    }

    TempFolder m_folder;
};

} // namespace

TEST_F(PlayerKeyFile, IsMadeOnceForItsUserAloneAndReadBackTheSame)
{
    const std::optional<PlayerKey> made = PlayerKey::loadOrCreate(path());
    ASSERT_TRUE(made);
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_FALSE(fs::exists(path() + ".new"));
    const std::optional<PlayerKey> again = PlayerKey::loadOrCreate(path());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), made->publicKey());
    // Two generated keys differ, so the match above can only come from the file.
    EXPECT_NE(PlayerKey::generate().publicKey(), made->publicKey());
    const std::string id = PlayerKey::publicIdOf(made->publicKey());
    EXPECT_EQ(id.size(), 64u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(PlayerKeyFile, AFileOthersCouldReadIsMadeTheUsersAloneAndAFileThatIsNoKeyIsRefused)
{
    ASSERT_TRUE(PlayerKey::loadOrCreate(path()));
    ::chmod(path().c_str(), 0644);
    ASSERT_TRUE(PlayerKey::loadOrCreate(path()));
    EXPECT_EQ(modeOf(path()), 0600u);

    // The stream is a temporary and closes at the end of the statement, so the five characters are
    // in the file before it is loaded.
    std::ofstream(path(), std::ios::trunc) << "short";
    EXPECT_FALSE(PlayerKey::loadOrCreate(path()));
    EXPECT_FALSE(PlayerKey::loadOrCreate(m_folder.file("no-such-folder/player.key")));
}

TEST_F(PlayerKeyFile, AProofVerifiesForItsKeyAndChallengeOnly)
{
    const PlayerKey key = PlayerKey::generate();
    PlayerKey::Challenge challenge{};
    challenge.fill(7);
    const PlayerKey::Signature proof = key.sign(challenge);
    EXPECT_TRUE(PlayerKey::verify(key.publicKey(), challenge, proof));
    PlayerKey::Challenge other = challenge;
    // Turns a single bit, 7 into 6, which is enough to void the proof.
    other[31] ^= 1;
    EXPECT_FALSE(PlayerKey::verify(key.publicKey(), other, proof));
    EXPECT_FALSE(PlayerKey::verify(PlayerKey::generate().publicKey(), challenge, proof));
}
