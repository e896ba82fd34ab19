#pragma once

#include <optional>
#include <string>

// A secret for the admin interface: 32 hex digits of the operating system's randomness.
// Nothing when the system gave no random bytes.
class AdminToken {
public:
    static std::optional<std::string> make();
    // Writes the token and a line feed to `path`, a file only this process's user may read (mode
    // 0600, whatever the file was before; a symbolic link there is refused). Nothing when that
    // worked, else why not.
    static std::optional<std::string> writeFile(const std::string& path, const std::string& token);
    // Where the stand-alone server keeps the token it made: "admin-token" in the service's runtime
    // folder ($RUNTIME_DIRECTORY, the first one when several are named), else in the working folder.
    static std::string filePath();
};
