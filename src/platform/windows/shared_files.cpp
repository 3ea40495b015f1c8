// The Windows side of what is shared with other running copies of the program: names given
// without replacing (MoveFileExW without REPLACE), read-merge-writes taken in turn (LockFileEx),
// and a file's writer told alive by its lock.
#include "platform/system.h"

#include <windows.h>
#include <io.h>

#include "platform/windows/wide.h"

bool RenameFile(const std::string& from, const std::string& to, std::string* error, bool* taken) {
    if (taken) *taken = false;
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD code = GetLastError();
    if (taken) *taken = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    if (error) *error = SystemErrorText(code);
    return false;
}

// One byte far past any end a file of ours reaches: locked there, a mark blocks no one's reads of
// the file (Windows locks keep others from the bytes they cover).
static OVERLAPPED MarkPlace() {
    OVERLAPPED place{};
    place.Offset = 0xFFFFFFFEu;
    place.OffsetHigh = 0x7FFFFFFFu;
    return place;
}

static bool LockByte(HANDLE h, OVERLAPPED place, bool exclusive) {
    return LockFileEx(h, (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place);
}

LockBeside::LockBeside(const std::string& path) {
    HANDLE h = CreateFileW(Widen(path + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why_ = SystemErrorText(GetLastError());
        return;
    }
    DWORD code = 0;
    for (int waited = 0;; waited += 10) {
        if (LockByte(h, OVERLAPPED{}, true)) {
            handle_ = reinterpret_cast<intptr_t>(h);
            held_ = true;
            return;
        }
        code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION || waited >= LOCK_WAIT_MS) break;
        Sleep(10);
    }
    why_ = code == ERROR_LOCK_VIOLATION ? "another running copy of the game holds it" : SystemErrorText(code);
    CloseHandle(h);
}

LockBeside::~LockBeside() {
    if (!held_ || handle_ == -1) return;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED place{};
    UnlockFileEx(h, 0, 1, 0, &place);
    CloseHandle(h);
}

bool MarkBeingWritten(std::FILE* file) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return h != INVALID_HANDLE_VALUE && LockByte(h, MarkPlace(), true);
}

bool BeingWritten(const std::string& path) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool free = LockByte(h, MarkPlace(), false);
    const bool held = !free && GetLastError() == ERROR_LOCK_VIOLATION;
    if (free) {
        OVERLAPPED place = MarkPlace();
        UnlockFileEx(h, 0, 1, 0, &place);
    }
    CloseHandle(h);
    return held;
}
