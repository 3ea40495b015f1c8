// What the tests need of the system that differs between POSIX and Windows, one file per system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A new empty folder of the test's own under the system's temporary folder, its name starting
// with `prefix`; "" when none can be made.
std::string MakeTempFolder(const std::string& prefix);
// Sets an environment variable for this process and what it starts; a null `value` removes it.
void SetEnvironment(const char* name, const char* value);
// Runs a command line through the system's shell (sh, cmd.exe): the exit code of what it ran, -1
// when that did not end by exiting.
int RunCommand(const std::string& command);
// The end of a command line that throws its standard output away.
std::string DiscardOutput();
// A path written into a std::system command as one word, in the system shell's quoting.
std::string ShellWord(const std::string& path);
// The command that runs `command` with `folder` as its working directory.
std::string InFolder(const std::string& folder, const std::string& command);
// The path of a built program of this build folder: "vxplay" and so on.
std::string BuiltProgram(const std::string& name);
// Copies a built program into `folder` with what it needs beside it to start (on Windows its DLLs).
bool CopyBuiltProgram(const std::string& name, const std::string& folder);
// A stream reading `size` bytes from `bytes` (fmemopen where there is one); the caller closes it.
std::FILE* StreamOfBytes(const void* bytes, size_t size);
// Makes a named pipe (FIFO) at `path`; false where the file system has none (Windows).
bool MakeNamedPipe(const std::string& path);
// Ends the test run after `seconds` (0: no longer), so that a read that waits fails the run instead
// of hanging it; where no named pipes can be made (Windows) nothing can wait, and it does nothing.
void SetHangAlarm(unsigned seconds);
// Whether a file's permission bits can keep this process from reading it: not for root, and not
// on Windows, where access is by lists rather than mode bits.
bool PermissionBitsHold();
// This process's id, for names of scratch files.
int ProcessId();

// Holds an exclusive lock on `path` (made if missing) for as long as it lives, across processes.
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    intptr_t handle_;
};
