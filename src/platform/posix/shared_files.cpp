// The POSIX side of what is shared with other running copies of the program: names given without
// replacing, read-merge-writes taken in turn (flock), and a file's writer told alive by its lock.
#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

bool RenameFile(const std::string& from, const std::string& to, std::string* error, bool* taken) {
    if (taken) *taken = false;
    auto fail = [&](int code) {
        if (taken) *taken = code == EEXIST;
        if (error) *error = std::strerror(code);
        return false;
    };
    // A hard link is made only where the name is free; the old name then goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    int code = errno;
    if (code == EEXIST) return fail(code);
    // A file system without hard links (or a folder to rename): the rename that replaces nothing.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    code = errno;
    if (code != EINVAL && code != ENOSYS) return fail(code);
    // Neither (an old kernel, a network file system): looked at first, the best there is.
    if (NameExists(to)) return fail(EEXIST);
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    return fail(errno);
}

LockBeside::LockBeside(const std::string& path) {
    const int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why_ = std::strerror(errno);
        return;
    }
    for (int waited = 0;; waited += 10) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle_ = fd;
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= LOCK_WAIT_MS) break;
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    why_ = errno == EWOULDBLOCK ? "another running copy of the game holds it" : std::strerror(errno);
    close(fd);
}

LockBeside::~LockBeside() {
    if (handle_ >= 0) close(int(handle_));   // the lock goes with the descriptor
}

bool MarkBeingWritten(std::FILE* file) { return flock(fileno(file), LOCK_EX | LOCK_NB) == 0; }

bool BeingWritten(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
