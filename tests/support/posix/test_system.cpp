// The POSIX side of the tests' system helpers.
#include "support/test_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// Gives the tests their system helpers through POSIX calls and sh command text. Paths are quoted,
// prefixed with a change of folder and joined into one line, which the shell runs and whose wait
// status is then decoded.
std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

void SetEnvironment(const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
}

int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // The exit code sits packed inside a wait status: `exit 3` gives 3, death by a signal gives
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DiscardOutput() { return " >/dev/null"; }

std::string ShellWord(const std::string& path) {
    std::string word = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped one
    // and reopens it: it's becomes 'it'\''s'.
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string InFolder(const std::string& folder, const std::string& command) {
    return "cd " + ShellWord(folder) + " && " + command;
}

std::string BuiltProgram(const std::string& name) { return std::string(VX_BINARY_DIR) + "/" + name; }

bool CopyBuiltProgram(const std::string& name, const std::string& folder) {
    std::error_code error;
    // A target that already exists also gives false.
    return std::filesystem::copy_file(BuiltProgram(name), folder + "/" + name, error);
}

std::FILE* StreamOfBytes(const void* bytes, size_t size) {
    return fmemopen(const_cast<void*>(bytes), size, "rb");
}

bool MakeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

void SetHangAlarm(unsigned seconds) { alarm(seconds); }

bool PermissionBitsHold() { return geteuid() != 0; }

int ProcessId() { return int(getpid()); }

FileLock::FileLock(const std::string& path) : handle_(open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    // Waits until the current holder lets go.
    if (handle_ >= 0) flock(int(handle_), LOCK_EX);
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (handle_ >= 0) close(int(handle_));
}
