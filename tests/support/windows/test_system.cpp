// The Windows side of the tests' system helpers: cmd.exe's quoting, wide environment and lock calls.
#include "support/test_system.h"

#include <windows.h>
#include <process.h>

#include <cstdlib>
#include <filesystem>
#include <random>

static std::wstring Wide(const std::string& s) { return std::filesystem::u8path(s).wstring(); }

static std::string Utf8(const std::filesystem::path& path) {
    std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string MakeTempFolder(const std::string& prefix) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(random() % 1000000000u));
        if (CreateDirectoryW(folder.wstring().c_str(), nullptr)) return Utf8(folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return "";
}

void SetEnvironment(const char* name, const char* value) {
    // The C library's copy is what getenv reads, and what programs started with std::system get.
    _wputenv_s(Wide(name).c_str(), value ? Wide(value).c_str() : L"");
}

int RunCommand(const std::string& command) {
    // cmd.exe /c drops the first and the last quote of the line: quoted once more, the line is
    // left as it was written.
    return std::system(("\"" + command + "\"").c_str());
}

std::string DiscardOutput() { return " >NUL"; }

std::string ShellWord(const std::string& path) {
    // A path from the root without a drive ("/work/...", as the build's folder is under Wine) is
    // on the drive this program was started from, wherever cmd.exe stands.
    std::string word = "\"";
    if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/')) {
        wchar_t self[MAX_PATH];
        if (GetModuleFileNameW(nullptr, self, MAX_PATH) >= 2 && self[1] == L':') word += {char(self[0]), ':'};
    }
    for (char c : path) word += c == '/' ? '\\' : c;
    return word + "\"";
}

std::string InFolder(const std::string& folder, const std::string& command) {
    return "cd /d " + ShellWord(folder) + " && " + command;
}

std::string BuiltProgram(const std::string& name) { return std::string(VX_BINARY_DIR) + "/" + name + ".exe"; }

bool CopyBuiltProgram(const std::string& name, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    bool ok = fs::copy_file(fs::u8path(BuiltProgram(name)), fs::u8path(folder + "/" + name + ".exe"), error);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(VX_BINARY_DIR), error))
        if (entry.path().extension() == ".dll")
            ok = fs::copy_file(entry.path(), fs::u8path(folder) / entry.path().filename(), error) && ok;
    return ok;
}

std::FILE* StreamOfBytes(const void* bytes, size_t size) {
    // A temporary file the system deletes when it is closed ("T": kept in memory where it can be).
    std::string path = MakeTempFolder("vx_stream_");
    if (path.empty()) return nullptr;
    std::FILE* f = _wfopen(Wide(path + "/bytes").c_str(), L"w+bTD");
    RemoveDirectoryW(Wide(path).c_str());   // goes once the file does
    if (!f) return nullptr;
    if (std::fwrite(bytes, 1, size, f) != size) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}

bool MakeNamedPipe(const std::string&) { return false; }

void SetHangAlarm(unsigned) {}

bool PermissionBitsHold() { return false; }

int ProcessId() { return _getpid(); }

FileLock::FileLock(const std::string& path)
    : handle_(reinterpret_cast<intptr_t>(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr))) {
    OVERLAPPED at{};
    if (reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE)
        LockFileEx(reinterpret_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
}

FileLock::~FileLock() {
    if (reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
