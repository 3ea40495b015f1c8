// What differs by operating system about files and places: one implementation per system.
//
// Paths are UTF-8 std::strings with "/" between folders on every system. src/platform/posix/ holds
// the POSIX one; the build links exactly one of them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The program's own folders, "" when the system gives no place for them (no home folder).
std::string SettingsFolder();   // POSIX: $XDG_CONFIG_HOME/vexmire (absolute only), else ~/.config/vexmire
std::string StateFolder();      // POSIX: $XDG_STATE_HOME/vexmire (absolute only), else ~/.local/state/vexmire
// The player's own levels: POSIX $XDG_DATA_HOME/vexmire/levels (absolute only), else
// ~/.local/share/vexmire/levels; Windows %APPDATA%\Vexmire\levels.
std::string LevelsFolder();
// The folder screenshots go in: "vexmire" in the user's pictures folder. POSIX: XDG_PICTURES_DIR
// from the environment, else from user-dirs.dirs ("$HOME/..." or absolute), else ~/Pictures.
std::string PicturesFolder();

// The folder of the running executable, without a trailing "/"; "" when it cannot be known.
std::string ExecutableFolder();
// The working directory as an absolute path; "." when it cannot be known.
std::string WorkingFolder();

// Whether a hardware graphics driver may be there, known without loading one. POSIX: Linux gives
// every hardware driver a render device under /dev/dri.
bool GraphicsDeviceMayExist();

// Whether anything answers to `path`: a file, a folder, a link (even one to nothing), or a name
// that is there but cannot be looked at (no permission, a loop of links).
bool NameExists(const std::string& path);
bool IsFolder(const std::string& path);   // following links

// Makes `path` and every missing folder above it. New folders are the user's alone when
// `privateFolders` (POSIX 0700, else 0755). True when `path` is a folder afterwards; else *error
// (may be null) says why.
bool MakeFolders(const std::string& path, bool privateFolders, std::string* error);

// Replaces the file at `path` with `bytes` so that a crash or a full disk leaves either the old
// file or the new one, never part of one: written to a new file beside it, flushed to the disk,
// then renamed over it. A `path` that is a link keeps being one: the file it points to is what
// gets replaced, or made when the link points to nothing yet. The new file has the old one's
// permissions (a file the user made private stays so); a file made anew is readable by everyone
// (POSIX 0644). False with *error on failure, the old file untouched and nothing left beside it.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string* error);
// What the player made of an existing file, as the settings writer respects it: `readOnly` when no
// one may write it (POSIX: no write bit at all; Windows: the read-only attribute), whatever this
// process could do anyway (the superuser); `names`, how many hard links it has (following a
// symbolic link). False when it is not there (or cannot be looked at).
struct FileNature {
    bool readOnly = false;
    int names = 1;
};
bool LookAtFile(const std::string& path, FileNature* nature);
// Writes `bytes` into the existing file at `path` itself instead of replacing it, so that every
// other name of a hard-linked file sees them: from its start, then cut to their length, flushed to
// the disk. Not atomic: a crash midway leaves part of each. False with *error.
bool RewriteFileInPlace(const std::string& path, const std::string& bytes, std::string* error);

// Removes what a ReplaceFileAtomically of `path` that never finished (the program killed before
// its rename) left beside the file; one still being written by another running program stays.
void RemoveUnfinishedReplacements(const std::string& path);

// Removes the file at `path`; false (with *error, may be null) when it cannot be.
bool RemoveFile(const std::string& path, std::string* error);
// Gives the file `from` the name `to`, replacing nothing, in one step: of two programs giving two
// files one name at once, one gets it. False when `to` is taken (*taken, may be null) or with
// *error (may be null). (posix/, windows/, web/shared_files.cpp, as the rest of what is shared
// with other running copies of the program.)
bool RenameFile(const std::string& from, const std::string& to, std::string* error, bool* taken = nullptr);

// Held while a file is read, merged with what this program has and written again, so that two
// programs doing so to one file take turns: an exclusive lock on a file named `path` + ".lock"
// beside it (made when missing, and left there). It waits for its turn, up to LOCK_WAIT_MS (a
// program stopped while it holds the lock keeps no other waiting for ever). Where the system has
// nothing to lock (a page), it holds at once. Released when it goes.
constexpr int LOCK_WAIT_MS = 10000;
class LockBeside {
public:
    explicit LockBeside(const std::string& path);
    ~LockBeside();
    LockBeside(const LockBeside&) = delete;
    LockBeside& operator=(const LockBeside&) = delete;
    bool Held() const { return held_; }
    const std::string& Why() const { return why_; }   // when not held

private:
    intptr_t handle_ = -1;
    bool held_ = false;
    std::string why_;
};

// A file kept open while it is written marks itself so, with a mark that goes with the process
// (closed, killed or crashed): BeingWritten of its path is then true in any other program. False
// when the mark could not be set.
bool MarkBeingWritten(std::FILE* file);
bool BeingWritten(const std::string& path);

// A new file for writing in binary mode. With `replace` an existing file of that name is emptied;
// without, it is left alone and the call fails with *exists set. Null with *error on failure.
std::FILE* CreateOutputFile(const std::string& path, bool replace, bool* exists, std::string* error);
// Flushes a written file through to the disk; false when that fails.
bool FlushToDisk(std::FILE* file);

// An input file, opened for reading in binary mode without ever waiting on it: anything that is
// not a regular file (a folder, a named pipe, a device, a socket) is refused before it is read.
struct InputFile {
    std::FILE* file = nullptr;   // the caller closes it
    int64_t size = 0;            // its length in bytes when it was opened
    bool missing = false;        // on failure: nothing by that name (or a file where a folder of the path is)
    std::string why;             // on failure, words that follow the file's name: "is a folder, not a file",
                                 // "is a named pipe (FIFO), not a file", "cannot be read: Permission denied"
    int error = 0;               // on failure, the errno value closest to it (EISDIR for a folder, EINVAL
                                 // for another thing that is not a file)
};
InputFile OpenInputFile(const std::string& path);

// The calendar time of `secondsSince1970` on the local clock, for names of files.
struct LocalTime {
    int year, month, day, hour, minute, second;   // month 1-12, day 1-31
};
LocalTime ToLocalTime(int64_t secondsSince1970);

// The entries of a folder (not "." and ".."), in no set order. False with *error when it cannot be read.
struct FolderEntry {
    std::string name;
    bool isFile;        // a regular file, following links
    int64_t modified;   // last written, in nanoseconds since 1970 (UTC); 0 when unknown
};
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* error);

// Where the system keeps the program's own folders between runs (posix/saved_files.cpp: on the disk,
// nothing to do; web/: a page keeps them in the browser's storage).
// Brings SettingsFolder() and StateFolder() in before anything reads them; false with *error when
// the system's storage could not be had (the folders are then new and empty, and still work).
bool LoadSavedFolders(std::string* error);
// A file in those folders was written or removed: the system keeps the change (ReplaceFileAtomically
// says so itself; other writers call it).
void SavedFoldersChanged();
// A file made for the player to take away (a screenshot, a replay), as a page offers it for download:
// `atOnce` hands it over now (a screenshot), else it stays on offer until the next one.
void OfferToPlayer(const std::string& path, bool atOnce);

// The program's command line in UTF-8, argv[0] first. POSIX: argv as given; Windows: read from
// the wide command line, since argv there is in the ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A program started without a terminal (on Windows, the game from Explorer) has nowhere to print:
// KeepOutputWithoutTerminal keeps what it prints instead, and ReportExit shows what was kept in a
// message box when the program ends with an error, or when `outputAnswers` (--help, --version:
// the printed text is what was asked for). ReportExit returns `code`. POSIX: both do nothing.
void KeepOutputWithoutTerminal();
int ReportExit(int code, bool outputAnswers);

// What the player reads about this system (words.cpp of each system).
// `path`, written with "/" as every path inside the program is, as the system writes paths for its
// users: Windows with "\" between folders; POSIX and a page as it is.
std::string ShownPath(const std::string& path);
// Where the settings file is, as --help says it.
const char* SettingsFileHelp();
// What the player can do when no data set is found anywhere.
const char* MissingDataRemedy();
// The Information box's first two lines: where this program's documentation is on this system.
const char* DocumentationLines();
