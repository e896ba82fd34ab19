#pragma once

#include <map>
#include <mutex>
#include <string>

namespace engine {

// The user's stored key/value settings, kept across runs in "settings.txt" of the user's
// configuration folder ($XDG_CONFIG_HOME/cribbage/, else ~/.config/cribbage/).
//
// Every set writes the whole store through at once, atomically: a temporary file in the same folder
// is written and synced, then renamed over the old one, so a crash at any moment leaves either the
// old or the new settings, never a mix; "settings.lock" beside it keeps two copies of the app from
// saving through the same temporary file at once. A damaged file is set aside as "settings.txt.damaged" and the
// defaults are used; so is anything in its place that is not a plain file of at most 1 MiB (a FIFO,
// a device, a huge file), which is never read. Settings that would not fit in 1 MiB are kept for the
// run but not stored. Values are text; a value that does not read as the asked type gives the default.
//
// File format: the line "cribbage settings 1", one "key<TAB>value" line per setting with backslash,
// tab, newline and carriage return escaped (\\ \t \n \r), and the line "end".
//
// Safe from any thread.
class UserDefault {
public:
    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes anything a failed save left pending. True when the stored file holds every setting.
    bool flush();
    // Saves made so far (every set makes one), in memory mode too: screen tests count writes.
    int getFlushCount() const;

    // $XDG_CONFIG_HOME/cribbage/ when that is an absolute path, else ~/.config/cribbage/.
    static std::string defaultFolder();
    // Keeps the settings in `folder` from now on and loads what is stored there.
    void useFolder(const std::string& folder);
    // Keeps the settings in memory only, starting empty; nothing touches the disk.
    void useMemory();
    bool isMemoryOnly() const;
    // Reads the stored file again, as the next run of the app would.
    void reload();
    // The settings file, or empty in memory mode.
    std::string getFilePath() const;

    // Makes saves stop after the temporary file is written and synced, before the rename, as if
    // the app died there. Tests only.
    void setStopBeforeRenameForTest(bool stop);

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    UserDefault();
    void ensureLoadedLocked();
    void loadLocked();
    bool saveLocked();
    void setValue(const std::string& key, const std::string& value);
    bool findLocked(const std::string& key, std::string& value);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
    std::string m_folder;
    bool m_loaded = false;
    bool m_memoryOnly = false;
    bool m_dirty = false;
    bool m_stopBeforeRename = false;
    int m_flushCount = 0;
};

}  // namespace engine
