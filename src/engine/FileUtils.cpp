/*
 * Finds and reads asset files, and picks the folder for files the program writes. Relative names
 * are joined to the asset root, chosen once at construction and replaceable later, while absolute
 * names pass unchanged. One mutex guards both stored paths; it is not held while a file is read.
 */
#include "engine/FileUtils.h"

#include "util/ProgramPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace engine {

namespace {

// An empty path becomes "/", the file system root.
std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string defaultWritablePath()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored. With no usable XDG_DATA_HOME, a HOME of /home/u gives
    // /home/u/.local/share/cribbage/.
    if (xdg != nullptr && xdg[0] == '/') {
        return withSlash(xdg) + "cribbage/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return withSlash(home) + ".local/share/cribbage/";
    }
    return "/tmp/cribbage/";
}

}  // namespace

FileUtils* FileUtils::getInstance()
{
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils()
{
    const char* env = std::getenv("CRIBBAGE_ASSETS");
    // A non-empty variable wins without a check that the folder exists.
    m_assetRoot = (env != nullptr && env[0] != '\0') ? withSlash(env) : assetRootFor(ProgramPaths::programFolder());
}

std::string FileUtils::assetRootFor(const std::string& programFolder)
{
    const std::string beside = withSlash(programFolder) + "assets/";
    const std::string installed = ProgramPaths::dataFolder(programFolder);
    std::error_code ec;
    // The installed folder is used only when it exists and the one beside the program does not;
    // with neither, the path beside is returned. The error code keeps a failed lookup from
    // throwing.
    if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(installed, ec)) {
        return installed;
    }
    return beside;
}

void FileUtils::setAssetRoot(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assetRoot = withSlash(path);
}

std::string FileUtils::getAssetRoot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_assetRoot;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty() || filename.front() == '/') {
        return filename;
    }
    // getAssetRoot takes the mutex, which is not recursive, so this must not be called with it
    // held.
    return getAssetRoot() + filename;
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    if (filename.empty()) {
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(fullPathForFilename(filename), ec);
}

// Failure gives empty data and size 0, the same as an empty file; callers that need the difference
// must check existence themselves.
std::vector<unsigned char> FileUtils::getFileData(const std::string& filename, const char* mode, long* size) const
{
    std::vector<unsigned char> data;
    if (size != nullptr) {
        *size = 0;
    }
    if (filename.empty() || mode == nullptr || !isFileExist(filename)) {
        return data;
    }
    std::FILE* f = std::fopen(fullPathForFilename(filename).c_str(), mode);
    if (f == nullptr) {
        return data;
    }
    unsigned char buffer[65536];
    size_t n = 0;
    // Reads in blocks: 70000 bytes arrive as 65536 and then 4464.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.insert(data.end(), buffer, buffer + n);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A read error discards what was already read, so a partial file is never returned.
    if (failed) {
        data.clear();
    }
    if (size != nullptr) {
        *size = static_cast<long>(data.size());
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::vector<unsigned char> data = getFileData(filename, "rb", nullptr);
    return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writablePath.empty()) {
        m_writablePath = defaultWritablePath();
    }
    std::error_code ec;
    // Runs on every call, so a folder deleted meanwhile or newly set is created. A failure is not
    // reported: the path is returned anyway, and the caller's own write fails.
    std::filesystem::create_directories(m_writablePath, ec);
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The folder is not created until getWritablePath is next called.
    m_writablePath = withSlash(path);
}

}  // namespace engine
