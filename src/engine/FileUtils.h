#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace engine {

// File access rooted at the asset folder, plus the user's writable folder.
// Asset-relative names ("assets_highres/cards/d1.png") are looked up under the asset root;
// absolute paths are taken as they are.
class FileUtils {
public:
    static FileUtils* getInstance();

    // The default root is $CRIBBAGE_ASSETS when set, else assetRootFor(the running program's folder).
    void setAssetRoot(const std::string& path);
    std::string getAssetRoot() const;
    // The folder "assets" beside a program in `programFolder` (the build tree), or, when that is
    // missing and the program is installed, the data folder under its prefix (../share/cribbage).
    static std::string assetRootFor(const std::string& programFolder);

    // The path to open for a name: absolute names unchanged, others under the asset root.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    // The whole file; empty and *size = 0 when it cannot be read. `size` may be null.
    std::vector<unsigned char> getFileData(const std::string& filename, const char* mode, long* size) const;
    // The whole file as text; empty when it cannot be read.
    std::string getStringFromFile(const std::string& filename) const;

    // Always ends with '/'. Defaults to $XDG_DATA_HOME/cribbage/ (else ~/.local/share/cribbage/),
    // created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

private:
    FileUtils();
    mutable std::mutex m_mutex;
    std::string m_assetRoot;
    mutable std::string m_writablePath;
};

}  // namespace engine
