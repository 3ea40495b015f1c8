// The POSIX side of system.h: XDG places, /proc for the executable, and files opened without waiting.
#include "platform/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/replacement_names.h"

static std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: only an absolute value counts, a relative one is to be ignored.
static std::string XdgFolder(const char* variable, const char* underHome) {
    std::string value = Env(variable);
    if (!value.empty() && value[0] == '/') return value + "/vexmire";
    std::string home = Env("HOME");
    return home.empty() ? "" : home + "/" + underHome + "/vexmire";
}

std::string SettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::string StateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }
std::string LevelsFolder() {
    std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? "" : data + "/levels";
}

// XDG_PICTURES_DIR as user-dirs.dirs gives it: "$HOME/..." or an absolute path, nothing expanded
// beyond that leading $HOME.
static std::string PicturesFromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    std::string file = !config.empty() && config[0] == '/' ? config : home.empty() ? "" : home + "/.config";
    if (file.empty()) return "";
    std::ifstream in(file + "/user-dirs.dirs");
    std::string line, value;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        value = line.substr(at + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) {
        if (home.empty()) return "";
        value = home + value.substr(5);
    }
    return !value.empty() && value[0] == '/' ? value : "";
}

std::string PicturesFolder() {
    std::string home = Env("HOME");
    std::string pictures = Env("XDG_PICTURES_DIR");
    std::string folder = !pictures.empty() && pictures[0] == '/' ? pictures : PicturesFromUserDirs(home);
    if (folder.empty() && !home.empty()) folder = home + "/Pictures";
    return folder.empty() ? "" : folder + "/vexmire";
}

std::string ExecutableFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (!slash) return "";
    *slash = 0;
    return path;
}

std::string WorkingFolder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

bool GraphicsDeviceMayExist() { return IsFolder("/dev/dri"); }

bool NameExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path, bool privateFolders, std::string* error) {
    const mode_t mode = privateFolders ? 0700 : 0755;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            if (error) *error = std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    if (IsFolder(path)) return true;
    if (error) *error = std::strerror(ENOTDIR);
    return false;
}

// The file a path names once every link on the way is followed, even when the last link points
// to nothing yet: that is the name to write. The path itself when it is no link (or a loop of them).
static std::string FollowLinks(const std::string& wanted) {
    char resolved[PATH_MAX];
    if (realpath(wanted.c_str(), resolved)) return resolved;
    std::string path = wanted;
    for (int hops = 0; hops < 40; ++hops) {   // as the kernel's own limit on a chain of links
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) return path;
        target[n] = '\0';
        size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? std::string(target)
                                                              : path.substr(0, slash + 1) + target;
    }
    return wanted;
}

// All of `bytes` from where the descriptor stands, however the system splits the writes.
static bool WriteAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A temporary of ReplaceFileAtomically: the file's name, a dot and mkstemp's six letters.
static std::string TemporaryFor(const std::string& path) { return path + ".XXXXXX"; }

bool ReplaceFileAtomically(const std::string& wanted, const std::string& bytes, std::string* error) {
    const std::string path = FollowLinks(wanted);
    std::string temporary;
    int fd = -1;
    // Held until the rename is done: RemoveUnfinishedReplacements leaves a locked temporary alone.
    // Another program's may have taken it for a killed writer's between mkstemp and the lock: one
    // that is gone already is made anew.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryFor(path);
        fd = mkstemp(temporary.data());
        if (fd < 0) {
            *error = std::string("cannot write beside it: ") + std::strerror(errno);
            return false;
        }
        struct stat made;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &made) == 0 && made.st_nlink > 0) break;
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        *error = "cannot write beside it: its new file is removed as it is made";
        return false;
    }
    // mkstemp makes the file private: the old file's permissions, or those of any new file.
    struct stat old;
    fchmod(fd, stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0644);
    bool ok = WriteAll(fd, bytes);
    if (ok && fsync(fd) != 0) ok = false;
    int savedErrno = errno;
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) unlink(temporary.c_str());
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) *error = std::strerror(savedErrno ? savedErrno : EIO);
    // Whatever is replaced this way is kept where the system keeps the program's folders.
    if (ok) SavedFoldersChanged();
    return ok;
}

bool LookAtFile(const std::string& path, FileNature* nature) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    nature->readOnly = (st.st_mode & 0222) == 0;
    nature->names = int(st.st_nlink);
    return true;
}

bool RewriteFileInPlace(const std::string& path, const std::string& bytes, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ftruncate(fd, off_t(bytes.size())) == 0 && fsync(fd) == 0;
    const int savedErrno = errno;
    if (close(fd) != 0 && ok) ok = false;
    if (!ok) *error = std::strerror(savedErrno ? savedErrno : EIO);
    if (ok) SavedFoldersChanged();
    return ok;
}

void RemoveUnfinishedReplacements(const std::string& wanted) {
    const std::string path = FollowLinks(wanted);
    size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        if (!IsReplacementTemporary(entry->d_name, fileName)) continue;
        const std::string temporary = folder + "/" + entry->d_name;
        int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // A writer that is still at it holds the lock; one that was killed holds nothing.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(temporary.c_str());
        close(fd);
    }
    closedir(dir);
}

bool RemoveFile(const std::string& path, std::string* error) {
    if (unlink(path.c_str()) == 0) return true;
    if (error) *error = std::strerror(errno);
    return false;
}

std::FILE* CreateOutputFile(const std::string& path, bool replace, bool* exists, std::string* error) {
    if (exists) *exists = false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0644);
    if (fd < 0) {
        if (exists) *exists = errno == EEXIST;
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
    }
    return f;
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

// What a thing that is not a regular file is, in words after its name.
static std::string NotAFile(mode_t mode, int* error) {
    *error = S_ISDIR(mode) ? EISDIR : EINVAL;
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a plain file";
}

InputFile OpenInputFile(const std::string& path) {
    InputFile in;
    auto fail = [&](int error) {
        in.error = error;
        in.missing = error == ENOENT || error == ENOTDIR;
        in.why = std::string("cannot be read: ") + std::strerror(error);
        return in;
    };
    // Looked at before it is opened, so that opening a device has no effect on it; looked at again
    // once open, in case it was swapped in between, and O_NONBLOCK keeps a pipe from waiting for a writer.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) {
        in.why = NotAFile(st.st_mode, &in.error);
        return in;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    if (fstat(fd, &st) != 0) {
        int error = errno;
        close(fd);
        return fail(error);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        in.why = NotAFile(st.st_mode, &in.error);
        return in;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    in.file = fdopen(fd, "rb");
    if (!in.file) {
        int error = errno;
        close(fd);
        return fail(error);
    }
    in.size = int64_t(st.st_size);
    return in;
}

LocalTime ToLocalTime(int64_t secondsSince1970) {
    std::time_t t = std::time_t(secondsSince1970);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* error) {
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    entries->clear();
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry{e->d_name, false, 0};
        struct stat st;
        if (fstatat(dirfd(dir), e->d_name, &st, 0) == 0) {
            entry.isFile = S_ISREG(st.st_mode);
            entry.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        entries->push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// A terminal, or whatever the program was started with, takes what it prints.
void KeepOutputWithoutTerminal() {}
int ReportExit(int code, bool) { return code; }
