// The Windows side of system.h: known folders, UTF-8 paths turned into wide ones at every system
// call, binary files, and files replaced the Windows way.
#include "platform/system.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/replacement_names.h"
#include "platform/windows/wide.h"

std::string SystemErrorText(unsigned long code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n ? Narrow(std::wstring(text, n)) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

static std::string LastErrorText() { return SystemErrorText(GetLastError()); }

// A folder of the user's, as the system names it (it may have been moved, or be in another language).
static std::string KnownFolder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::string out;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK) out = PathFromSystem(path);
    CoTaskMemFree(path);
    return out.empty() ? "" : out + "/Vexmire";
}

std::string SettingsFolder() { return KnownFolder(FOLDERID_RoamingAppData); }
std::string StateFolder() { return KnownFolder(FOLDERID_LocalAppData); }
std::string LevelsFolder() {
    std::string settings = SettingsFolder();
    return settings.empty() ? "" : settings + "/levels";
}
std::string PicturesFolder() { return KnownFolder(FOLDERID_Pictures); }

std::string ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);   // a long path: the name was cut short
    }
    std::string exe = PathFromSystem(path);
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

std::string WorkingFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(n, L'\0');
    if (n == 0 || GetCurrentDirectoryW(n, path.data()) + 1 != n) return ".";
    path.resize(n - 1);
    return PathFromSystem(path);
}

static bool IsMissingError(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_BAD_NETPATH || code == ERROR_DIRECTORY;
}

bool NameExists(const std::string& path) {
    if (GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return !IsMissingError(GetLastError());
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolders(const std::string& path, bool privateFolders, std::string* error) {
    // Folders under the user's profile are the user's already; privateFolders asks nothing more here.
    (void)privateFolders;
    // The parts that are not folders to make: "C:/", "//server/share/".
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') start = path.size() > 2 ? 3 : 2;
    if (path.rfind("//", 0) == 0) {
        size_t server = path.find('/', 2);
        start = server == std::string::npos ? path.size() : path.find('/', server + 1);
        if (start == std::string::npos) start = path.size();
    }
    for (size_t slash = path.find('/', start);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (part.size() > start && !CreateDirectoryW(Widen(part).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS && !IsFolder(part)) {
            if (error) *error = LastErrorText();
            return false;
        }
        if (slash == std::string::npos) break;
    }
    if (IsFolder(path)) return true;
    if (error) *error = SystemErrorText(ERROR_DIRECTORY);
    return false;
}

// A C stream over a handle the caller opened; the stream owns the handle from then on.
static std::FILE* StreamOf(HANDLE handle, bool write) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), (write ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, write ? "wb" : "rb");
    if (!f) _close(fd);
    return f;
}

static std::wstring TemporarySuffix() {
    static const wchar_t letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t state = GetTickCount64() ^ (uint64_t(GetCurrentProcessId()) << 32);
    std::wstring suffix;
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        suffix += letters[(state >> 33) % 62];
    }
    return suffix;
}

// All of `bytes` from where the file stands, in pieces WriteFile takes.
static bool WriteAll(HANDLE h, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// The whole path of a file name: ReplaceFileW refuses a bare one ("The directory name is invalid").
static std::wstring FullPath(const std::wstring& path) {
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return path;
    full.resize(got);
    return full;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    const std::wstring target = FullPath(Widen(path));
    // Beside it under its name, a dot and six letters or digits, as on POSIX; held unshared while
    // it is written, so that RemoveUnfinishedReplacements of another program leaves it alone.
    std::wstring temporary;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = target + L"." + TemporarySuffix();
        h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        *error = "cannot write beside it: " + LastErrorText();
        return false;
    }
    bool ok = WriteAll(h, bytes);
    ok = ok && FlushFileBuffers(h);
    DWORD code = ok ? 0 : GetLastError();
    CloseHandle(h);
    // ReplaceFile keeps what the old file had (its attributes, its permissions, a link to it);
    // a file that is not there yet is simply renamed into place.
    if (ok && !ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr)) {
        code = GetLastError();
        ok = (code == ERROR_FILE_NOT_FOUND || code == ERROR_UNABLE_TO_REMOVE_REPLACED) &&
             MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok) code = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        *error = SystemErrorText(code ? code : ERROR_WRITE_FAULT);
    }
    return ok;
}

bool LookAtFile(const std::string& path, FileNature* nature) {
    HANDLE h = CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return false;
    nature->readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    nature->names = int(info.nNumberOfLinks);
    return true;
}

bool RewriteFileInPlace(const std::string& path, const std::string& bytes, std::string* error) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = LastErrorText();
        return false;
    }
    bool ok = WriteAll(h, bytes);
    ok = ok && SetEndOfFile(h) && FlushFileBuffers(h);
    if (!ok) *error = LastErrorText();
    CloseHandle(h);
    if (ok) SavedFoldersChanged();
    return ok;
}

void RemoveUnfinishedReplacements(const std::string& path) {
    size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, &entries, nullptr)) return;
    for (const FolderEntry& e : entries)
        // A writer still at it holds the file without sharing it: then the deletion fails.
        if (e.isFile && IsReplacementTemporary(e.name, fileName)) DeleteFileW(Widen(folder + "/" + e.name).c_str());
}

bool GraphicsDeviceMayExist() { return true; }   // a display driver is always installed

bool RemoveFile(const std::string& path, std::string* error) {
    if (DeleteFileW(Widen(path).c_str())) return true;
    if (error) *error = LastErrorText();
    return false;
}

std::FILE* CreateOutputFile(const std::string& path, bool replace, bool* exists, std::string* error) {
    if (exists) *exists = false;
    // Shared for deletion too: a file being written can be removed, as on POSIX.
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           replace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (exists) *exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        if (error) *error = SystemErrorText(code);
        return nullptr;
    }
    std::FILE* f = StreamOf(h, true);
    if (!f && error) *error = "no stream for the file";
    return f;
}

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
}

InputFile OpenInputFile(const std::string& path) {
    InputFile in;
    const std::wstring wide = Widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        in.why = "is a folder, not a file";
        in.error = EISDIR;
        return in;
    }
    // Opening never waits: a pipe with no free end fails at once, and a device is refused below
    // before anything is read from it.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        in.missing = IsMissingError(code);
        in.error = in.missing ? ENOENT : code == ERROR_ACCESS_DENIED ? EACCES : EIO;
        in.why = in.missing ? "cannot be read: No such file or directory" : "cannot be read: " + SystemErrorText(code);
        return in;
    }
    DWORD type = GetFileType(h);
    LARGE_INTEGER size;
    if (type != FILE_TYPE_DISK) {
        in.why = type == FILE_TYPE_PIPE ? "is a named pipe, not a file" : "is a device, not a file";
        in.error = EINVAL;
    } else if (!GetFileSizeEx(h, &size)) {
        in.why = "cannot be read: " + LastErrorText();
        in.error = EIO;
    }
    if (in.error) {
        CloseHandle(h);
        return in;
    }
    in.size = size.QuadPart;
    in.file = StreamOf(h, false);
    if (!in.file) {
        in.why = "cannot be read: no stream for the file";
        in.error = EIO;
    }
    return in;
}

LocalTime ToLocalTime(int64_t secondsSince1970) {
    // FILETIME counts 100 ns steps from 1601.
    ULARGE_INTEGER ticks;
    ticks.QuadPart = uint64_t(secondsSince1970) * 10000000ULL + 116444736000000000ULL;
    FILETIME utc{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME universal{}, local{};
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        local = universal;
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* error) {
    entries->clear();
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileExW(Widen(path + "/*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND && IsFolder(path)) return true;   // no entries at all
        if (error) *error = SystemErrorText(code);
        return false;
    }
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        ULARGE_INTEGER written;
        written.LowPart = found.ftLastWriteTime.dwLowDateTime;
        written.HighPart = found.ftLastWriteTime.dwHighDateTime;
        int64_t modified = written.QuadPart ? (int64_t(written.QuadPart) - 116444736000000000LL) * 100 : 0;
        entries->push_back({Narrow(name), !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY), modified});
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return out;
}

// Where the output of a program without a terminal is kept: the state folder's vexmire.log, the
// last run's, which a player can also open after a run that ended well.
static std::wstring keptOutput;

static bool HasStandardHandle(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void KeepOutputWithoutTerminal() {
    if (HasStandardHandle(STD_OUTPUT_HANDLE) || HasStandardHandle(STD_ERROR_HANDLE)) return;
    std::string folder = StateFolder();
    if (folder.empty() || !MakeFolders(folder, true, nullptr)) return;
    keptOutput = Widen(folder + "/vexmire.log");
    // Both streams into the one file, in the order they were written: one handle under descriptors
    // 1 and 2, so one position for both. A windowed program's C runtime starts its standard streams
    // on no descriptor at all (-2), and freopen refuses such a stream: once 1 and 2 hold the file,
    // the streams are pointed at them.
    HANDLE file = CreateFileW(keptOutput.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const int fd = file == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(intptr_t(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        keptOutput.clear();
        return;
    }
    const bool moved = _dup2(fd, 1) == 0 && _dup2(fd, 2) == 0;
    _close(fd);
    if (!moved) {
        keptOutput.clear();
        return;
    }
    if (_fileno(stdout) < 0) stdout->_file = 1;
    if (_fileno(stderr) < 0) stderr->_file = 2;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

int ReportExit(int code, bool outputAnswers) {
    if (keptOutput.empty() || (code == 0 && !outputAnswers)) return code;
    std::fflush(stdout);
    std::fflush(stderr);
    std::wstring text;
    if (std::FILE* f = _wfopen(keptOutput.c_str(), L"rb")) {
        std::string bytes;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
        std::fclose(f);
        // The end of a long report is what matters: it says why the program stopped.
        if (bytes.size() > 8000) bytes = "...\n" + bytes.substr(bytes.size() - 8000);
        text = Widen(bytes);
    }
    if (text.empty()) return code;
    MessageBoxW(nullptr, text.c_str(), L"Vexmire",
                MB_OK | MB_SETFOREGROUND | (code == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
    return code;
}
