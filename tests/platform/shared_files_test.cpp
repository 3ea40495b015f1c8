// What the program shares with other running copies of itself: a name given replaces nothing,
// read-merge-writes take turns on a lock beside the file, and a file being written says so.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/system.h"
#include "support/read_text.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

class SharedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempFolder("vx-shared-");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Make(const std::string& name, const std::string& text) {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string root;
};

TEST_F(SharedFiles, ARenameReplacesNoFileAndSaysWhenTheNameIsTaken) {
    const std::string first = Make("first", "one"), second = Make("second", "two");
    const std::string name = root + "/game.vxr";
    std::string error;
    bool taken = true;
    ASSERT_TRUE(RenameFile(first, name, &error, &taken)) << error;
    EXPECT_FALSE(taken);
    EXPECT_FALSE(fs::exists(first)) << "the old name stays";
    EXPECT_EQ(ReadText(name), "one");
    // The second file comes to the same name: the first is kept, the second keeps its own name.
    EXPECT_FALSE(RenameFile(second, name, &error, &taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(ReadText(name), "one");
    EXPECT_EQ(ReadText(second), "two");
    // Nothing there to rename is no name taken.
    EXPECT_FALSE(RenameFile(root + "/nothing", root + "/else", &error, &taken));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(error.empty());
}

TEST_F(SharedFiles, ALockBesideAFileIsHeldByOneAtATime) {
    const std::string file = root + "/scores.txt";
    std::atomic<bool> firstDone{false}, secondHeld{false}, secondSawFirstDone{false};
    std::thread second;
    {
        LockBeside first(file);
        ASSERT_TRUE(first.Held()) << first.Why();
        EXPECT_TRUE(fs::exists(file + ".lock"));
        second = std::thread([&] {
            LockBeside lock(file);
            secondHeld = lock.Held();
            secondSawFirstDone = firstDone.load();
        });
        // However long the second waits, it gets the lock only once the first has let it go.
        firstDone = true;
    }
    second.join();
    EXPECT_TRUE(secondHeld);
    EXPECT_TRUE(secondSawFirstDone) << "two held the lock at once";
    // Let go, it is free again; its file stays, for the next to lock.
    LockBeside again(file);
    EXPECT_TRUE(again.Held()) << again.Why();
    // A folder that cannot hold the lock file: not held, and why.
    LockBeside nowhere(root + "/no-folder/scores.txt");
    EXPECT_FALSE(nowhere.Held());
    EXPECT_FALSE(nowhere.Why().empty());
}

TEST_F(SharedFiles, AFileBeingWrittenIsToldFromOneWhoseWriterIsGone) {
    const std::string path = root + "/game.vxr.part";
    bool exists = false;
    std::string error;
    std::FILE* f = CreateOutputFile(path, false, &exists, &error);
    ASSERT_NE(f, nullptr) << error;
    EXPECT_FALSE(BeingWritten(path)) << "open, not marked";
    ASSERT_TRUE(MarkBeingWritten(f));
    std::fputs("some of a game", f);
    std::fflush(f);
    EXPECT_TRUE(BeingWritten(path));
    // The mark hides nothing of what is written from a reader.
    EXPECT_EQ(ReadText(path), "some of a game");
    std::fclose(f);
    EXPECT_FALSE(BeingWritten(path));
    EXPECT_FALSE(BeingWritten(root + "/nothing.part"));
}

}  // namespace
