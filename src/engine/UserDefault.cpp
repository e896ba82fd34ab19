/*
 * Stores settings as strings in a map, backed by a small text file or, in memory-only mode, by
 * nothing. The first access loads the file; each set changes the map and at once writes the whole
 * file again. A save goes to a temporary file that is synced and then renamed over the real one,
 * so a reader finds the old settings or the new ones, not a mixture. Public methods take the mutex
 * and the methods ending in Locked expect it to be held. A damaged file is moved aside and the
 * callers' defaults apply.
 */
#include "engine/UserDefault.h"

#include "engine/Log.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

const char* const kFileName = "settings.txt";
const char* const kHeader = "cribbage settings 1";
// Written last, so a file cut short lacks it and is refused by parse.
const char* const kFooter = "end";
const char* const kLockFileName = "settings.lock";

// Leaves no raw tab, newline or carriage return in the text, so those can serve as separators in
// the file. A value of a, tab, b is stored as a\tb with a visible backslash.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The inverse of escape, and strict: a backslash at the end or before an unknown letter fails,
// since escape produces neither. On failure the output holds a partial text.
bool unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// Parses a whole settings file. False for anything but a complete file of our own format.
bool parse(const std::string& content, std::map<std::string, std::string>& values) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            return false;  // every line, the footer included, ends with a newline
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kFooter) {
        return false;
    }
    // Skips the header and the footer. With four lines, entries 1 and 2 are read.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        size_t tab = lines[i].find('\t');
        // Exactly one tab is allowed: those inside keys and values were escaped, so a second one
        // means the line was not written by serialise.
        if (tab == std::string::npos || lines[i].find('\t', tab + 1) != std::string::npos) {
            return false;
        }
        std::string key;
        std::string value;
        if (!unescape(lines[i].substr(0, tab), key) || !unescape(lines[i].substr(tab + 1), value)) {
            return false;
        }
        values[key] = value;
    }
    return true;
}

std::string serialise(const std::map<std::string, std::string>& values) {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values) {
        out += escape(key) + "\t" + escape(value) + "\n";
    }
    return out + kFooter + "\n";
}

// Creates each level in turn: for /a/b/ it tries /a, /a/b and /a/b/. The search starts one past
// the last slash, which also skips the leading one.
bool makeFolders(const std::string& folder) {
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (path.empty()) {
            continue;
        }
        // Existing levels are expected. New ones are open to the owner only.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat st {};
    // The already-exists error is also given for things that are not folders, so the final path is
    // checked for itself.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A write may take only part of the data or be interrupted by a signal; the loop goes on from the
// first byte not yet written.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Held while a save writes and renames the temporary file: another copy of the app saving at the
// same moment would otherwise truncate that file under this one and rename a half-written file
// into place.
class SaveLock {
public:
    explicit SaveLock(const std::string& folder)
        : m_fd(open((folder + kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // Waits until the other holder is done; a signal can break the wait, which is then started
        // again.
        while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~SaveLock() {
        if (m_fd >= 0) {
            // Closing the descriptor releases the lock. The lock file itself stays in the folder
            // for the next save.
            close(m_fd);
        }
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    int m_fd;
};

// The rename is a change to the folder, so the folder has to be synced too for the new name to
// survive a power loss.
void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Far more than the few settings the app keeps; a bigger file is not one of ours.
const off_t kMaxFileSize = 1 << 20;

// The distinction decides the file's fate in loadLocked: missing is a normal first run, unreadable
// leaves the file where it is, and notOurs has it set aside.
enum class ReadResult { ok, missing, unreadable, notOurs };

// Reads the settings file without ever blocking on or swallowing something that is not a plain
// file of sensible size (a FIFO, a device, a link to /dev/zero, a huge file).
ReadResult readFile(const std::string& path, std::string& content, int& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before its type could
    // be checked.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? ReadResult::missing : ReadResult::unreadable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = errno;
        close(fd);
        return ReadResult::unreadable;
    }
    // Checks the opened descriptor and not the path, so the file examined is the one that is read.
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        close(fd);
        return ReadResult::notOurs;
    }
    content.clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            close(fd);
            return ReadResult::unreadable;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
        if (content.size() > static_cast<size_t>(kMaxFileSize)) {
            close(fd);
            return ReadResult::notOurs;  // grew while being read
        }
    }
    close(fd);
    return ReadResult::ok;
}

}  // namespace

UserDefault::UserDefault() = default;

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::defaultFolder() {
    // A relative path is ignored, as the XDG rules ask. Without a usable HOME the user database is
    // asked, and /tmp is the last resort.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/cribbage/";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/cribbage/";
}

// Called with m_mutex held, like the other Locked methods; they must not lock it again, because
// std::mutex is not recursive.
void UserDefault::ensureLoadedLocked() {
    if (m_loaded) {
        return;
    }
    if (m_folder.empty() && !m_memoryOnly) {
        m_folder = defaultFolder();
    }
    loadLocked();
}

void UserDefault::loadLocked() {
    // Set before reading, so a file that cannot be read is reported once and not on every lookup.
    m_loaded = true;
    m_dirty = false;
    m_values.clear();
    if (m_memoryOnly) {
        return;
    }
    const std::string path = m_folder + kFileName;
    std::string content;
    int error = 0;
    ReadResult result = readFile(path, content, error);
    if (result == ReadResult::missing) {
        return;
    }
    if (result == ReadResult::unreadable) {
        log("UserDefault: cannot read %s (%s), using defaults", path.c_str(), std::strerror(error));
        return;
    }
    // Parsed into a separate map, because parse may fail after it has stored some entries; those
    // must not reach m_values.
    std::map<std::string, std::string> values;
    if (result == ReadResult::ok && parse(content, values)) {
        m_values = std::move(values);
        return;
    }
    const std::string aside = path + ".damaged";
    // Moving the file keeps its content for inspection and frees the name for the next save. An
    // earlier .damaged file is replaced.
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        log("UserDefault: settings file %s is damaged, set aside as %s; using defaults", path.c_str(),
            aside.c_str());
    } else {
        log("UserDefault: settings file %s is damaged and cannot be set aside (%s); using defaults",
            path.c_str(), std::strerror(errno));
    }
}

bool UserDefault::saveLocked() {
    // Counts attempts, including memory-only and failed ones.
    ++m_flushCount;
    if (m_memoryOnly) {
        m_dirty = false;
        return true;
    }
    // Set first, so that every early return below leaves the settings marked unsaved and a later
    // flush tries again.
    m_dirty = true;
    if (!makeFolders(m_folder)) {
        log("UserDefault: cannot create the folder %s (%s)", m_folder.c_str(), std::strerror(errno));
        return false;
    }
    const std::string content = serialise(m_values);
    // The same limit as in readFile: a larger file would be refused at the next start and set
    // aside as damaged.
    if (content.size() > static_cast<size_t>(kMaxFileSize)) {
        log("UserDefault: settings too large to store (%zu bytes); kept for this run only", content.size());
        return false;
    }
    const std::string path = m_folder + kFileName;
    const std::string temporary = path + ".tmp";
    // Held to the end of the function, covering the temporary file from its truncation to its
    // rename.
    SaveLock saveLock(m_folder);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log("UserDefault: cannot write %s (%s)", temporary.c_str(), std::strerror(errno));
        return false;
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the new name
    // on an empty file.
    bool written = writeAll(fd, content) && fsync(fd) == 0;
    // Kept because close and unlink may change errno before it is logged.
    int savedErrno = errno;
    close(fd);
    if (!written) {
        log("UserDefault: cannot write %s (%s)", temporary.c_str(), std::strerror(savedErrno));
        unlink(temporary.c_str());
        return false;
    }
    // Leaves the finished temporary file beside the old settings, as if the app had stopped at
    // this point.
    if (m_stopBeforeRename) {
        return false;
    }
    // Replaces the old file in one step within the same folder.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        log("UserDefault: cannot replace %s (%s)", path.c_str(), std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(m_folder);
    m_dirty = false;
    return true;
}

bool UserDefault::findLocked(const std::string& key, std::string& value) {
    ensureLoadedLocked();
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string value;
    if (!findLocked(key, value)) {
        return defaultValue;
    }
    if (value == "true") {
        return true;
    }
    if (value == "false") {
        return false;
    }
    // Other text, such as "1" or "True", counts as not set.
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string value;
    // An empty value needs its own check: strtol would stop at once, which is also the end of the
    // string, and pass as 0.
    if (!findLocked(key, value) || value.empty()) {
        return defaultValue;
    }
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    // The whole value must be a number that fits an int. For "12abc" the parse stops after 12,
    // short of the end, and 3000000000 is above INT_MAX; both give the default.
    if (errno != 0 || end != value.data() + value.size() || n < INT_MIN || n > INT_MAX) {
        return defaultValue;
    }
    return static_cast<int>(n);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string value;
    return findLocked(key, value) ? value : defaultValue;
}

void UserDefault::setValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Loading first matters: the save writes the whole map, so setting one key on an unloaded map
    // would drop all the others from the file.
    ensureLoadedLocked();
    m_values[key] = value;
    // A failed write does not undo the change: the value holds for this run and m_dirty stays set
    // for flush.
    saveLocked();
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    setValue(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    setValue(key, std::to_string(value));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    setValue(key, value);
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoadedLocked();
    // Writes only if an earlier save failed; true means nothing is left unsaved.
    return !m_dirty || saveLocked();
}

int UserDefault::getFlushCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flushCount;
}

void UserDefault::useFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (folder.empty()) {
        m_folder = defaultFolder();
    } else {
        // Paths are made by plain joining, so the folder has to end with a slash.
        m_folder = folder.back() == '/' ? folder : folder + "/";
    }
    m_memoryOnly = false;
    m_flushCount = 0;
    // Loads at once, replacing whatever values were in memory with those of the new folder.
    loadLocked();
}

void UserDefault::useMemory() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryOnly = true;
    m_folder.clear();
    m_flushCount = 0;
    // In memory mode this only clears the values and the dirty flag, so the store starts empty.
    loadLocked();
}

bool UserDefault::isMemoryOnly() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memoryOnly;
}

void UserDefault::reload() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_folder.empty() && !m_memoryOnly) {
        m_folder = defaultFolder();
    }
    // A memory-only store keeps its values, having nothing to read them back from.
    if (!m_memoryOnly) {
        loadLocked();
    }
}

std::string UserDefault::getFilePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_memoryOnly) {
        return "";
    }
    // Works before the first load too: the default folder is worked out here without being stored,
    // as the method is const.
    return (m_folder.empty() ? defaultFolder() : m_folder) + kFileName;
}

void UserDefault::setStopBeforeRenameForTest(bool stop) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopBeforeRename = stop;
}

}  // namespace engine
