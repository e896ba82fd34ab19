/*
 * Makes a random token as hex text, writes it to a private file and works out that file's path. No
 * state is shared, so the caller carries the token and the path between the calls. An empty
 * optional means failure from make() but success from writeFile().
 */
#include "server/AdminToken.h"

#include "util/SystemRandom.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kTokenBytes = 16;

} // namespace

std::optional<std::string> AdminToken::make()
{
    unsigned char bytes[kTokenBytes];
    if (!SystemRandom::fill(bytes, kTokenBytes)) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 0xf];
    }
    return token;
}

std::optional<std::string> AdminToken::writeFile(const std::string& path, const std::string& token)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    const std::string text = token + "\n";
    std::optional<std::string> fault;
    // An older file may have been readable by others: it is made private before the token goes in.
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
        fault = std::strerror(errno);
    } else if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        fault = errno != 0 ? std::strerror(errno) : "short write";
    }
    // Closes after a failed write too; the earlier fault is the one reported.
    if (::close(fd) != 0 && !fault) {
        fault = std::strerror(errno);
    }
    return fault;
}

std::string AdminToken::filePath()
{
    std::string folder;
    if (const char* runtime = std::getenv("RUNTIME_DIRECTORY"); runtime != nullptr && *runtime != '\0') {
        folder = runtime;
        // Without a colon, find gives npos and the whole text stays; "/run/a:/run/b" gives
        // "/run/a".
        folder = folder.substr(0, folder.find(':'));
    }
    std::error_code ec;
    // If the working folder cannot be determined, base is empty and the result is the relative
    // path "admin-token".
    const std::filesystem::path base = folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(folder);
    return (base / "admin-token").string();
}
