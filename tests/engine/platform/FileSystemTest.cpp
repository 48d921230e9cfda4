// File operations on the real disk, the power-cut model, and atomic writes under injected faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "engine/core/Log.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFileSystem.h"
#include "engine/platform/PosixFileSystem.h"
#include "tests/support/TempFolder.h"

namespace {

using eng::FileSystem;
using testutil::TempFolder;

TEST(PosixFileSystem, AtomicWriteReplacesWholeFileAndLeavesNoTemp) {
    TempFolder dir;
    FileSystem& fs = FileSystem::real();
    std::string p = dir.file("a.json");
    // The first text is longer than the second, so a write that reused the old file without
    // truncating it would leave a tail behind "second" and fail the exact comparison.
    ASSERT_TRUE(fs.writeFileAtomic(p, "first version, rather long"));
    ASSERT_TRUE(fs.writeFileAtomic(p, "second"));
    EXPECT_EQ(TempFolder::read(p), "second");
    EXPECT_FALSE(TempFolder::exists(FileSystem::tempPathFor(p)));
    std::string back;
    ASSERT_TRUE(fs.readFile(p, back));
    EXPECT_EQ(back, "second");
}

TEST(PosixFileSystem, ReadReportsMissingFilesFoldersAndTheSizeLimit) {
    TempFolder dir;
    FileSystem& fs = FileSystem::real();
    // The marker shows whether a failed read touches the caller's string. It must still be there
    // after three failures: a missing file, a folder and a file over the limit.
    std::string out = "untouched";
    auto r = fs.readFile(dir.file("missing"), out);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("No such file or directory"), std::string::npos) << r.error;
    EXPECT_FALSE(fs.readFile(dir.path(), out));
    TempFolder::write(dir.file("big"), std::string(5000, 'x'));
    r = fs.readFile(dir.file("big"), out, 4096);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
    EXPECT_EQ(out, "untouched");
    // The limit is inclusive: the 5,000 byte file is refused at 4,096 and read at exactly 5,000.
    ASSERT_TRUE(fs.readFile(dir.file("big"), out, 5000));
    EXPECT_EQ(out.size(), 5000u);
}

// Only regular files are read: a pipe with no writer would block for ever, a device never ends.
TEST(PosixFileSystem, ReadRefusesAnythingButRegularFilesWithoutBlocking) {
    TempFolder dir;
    FileSystem& fs = FileSystem::real();
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str()), 0);
    // A link to itself can never be resolved, so the system gives up with its "too many levels"
    // error.
    ASSERT_EQ(::symlink(dir.file("loop").c_str(), dir.file("loop").c_str()), 0);
    TempFolder::write(dir.file("real"), "content");
    ASSERT_EQ(::symlink(dir.file("real").c_str(), dir.file("to-real").c_str()), 0);
    struct Case {
        std::string path;
        const char* error;  // empty: reads
    } cases[] = {
        {dir.file("fifo"), "not a regular file"},
        {dir.file("to-fifo"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.file("dangling"), "No such file or directory"},
        {dir.file("loop"), "Too many levels of symbolic links"},
        {dir.path(), "Is a directory"},
        {dir.file("to-real"), ""},
    };
    for (auto& c : cases) {
        std::string out = "untouched";
        auto r = fs.readFile(c.path, out);
        // Present at the path, even when a link leads nowhere.
        EXPECT_TRUE(fs.exists(c.path)) << c.path;
        // An empty error text marks the one case that must read. It skips the copy check below, so
        // nothing in this loop may create "copy".
        if (*c.error == 0) {
            EXPECT_TRUE(r) << c.path << ": " << r.error;
            EXPECT_EQ(out, "content");
            continue;
        }
        EXPECT_FALSE(r) << c.path;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(out, "untouched") << c.path;
        EXPECT_FALSE(fs.copyFile(c.path, dir.file("copy"))) << c.path;
    }
    // All the refused copies shared this target name, so one check after the loop shows that none
    // of them left a file.
    EXPECT_FALSE(fs.exists(dir.file("copy")));
    EXPECT_FALSE(fs.exists(dir.file("missing")));
}

TEST(PosixFileSystem, FullDiskIsReportedByWrite) {
    // Linux offers this device, which opens normally and fails each write with "no space". The
    // failure therefore has to come from write, not from opening.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    FileSystem& fs = FileSystem::real();
    FileSystem::Handle h = -1;
    ASSERT_TRUE(fs.openForWrite("/dev/full", h));
    auto r = fs.write(h, "some bytes");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("No space left on device"), std::string::npos) << r.error;
    // write is given only a handle, so finding the path in the message shows that the file system
    // can still tell which file the handle belongs to.
    EXPECT_NE(r.error.find("/dev/full"), std::string::npos) << r.error;
    fs.close(h);
}

TEST(PosixFileSystem, AtomicWriteOntoAFullDiskKeepsTheOldFile) {
    TempFolder dir;
    FileSystem& fs = FileSystem::real();
    std::string p = dir.file("prefs.json");
    TempFolder::write(p, "old");
    // Declared outside the block so that the process-wide limit is lifted before the checks run
    // and report.
    eng::FileResult r;
    {
        // The new text has 38 bytes and the limit is 8, so the temporary file can take the start
        // of the text but not the rest. The failure strikes with a partly written file on disk.
        testutil::FileSizeLimit full(8);
        r = fs.writeFileAtomic(p, "new content, longer than the room left");
    }
    EXPECT_FALSE(r);
    // The message names the write to the temporary file. The target is replaced only by the later
    // rename, which is why the old content survives.
    EXPECT_NE(r.error.find("write " + FileSystem::tempPathFor(p)), std::string::npos) << r.error;
    EXPECT_EQ(TempFolder::read(p), "old");
    EXPECT_FALSE(TempFolder::exists(FileSystem::tempPathFor(p)));
}

// The temporary name is ours: whatever stands there is removed, never written through, and a
// folder in the way costs a warning once, not every later write.
TEST(PosixFileSystem, AtomicWriteNeverFollowsWhatStandsAtTheTemporaryName) {
    TempFolder dir;
    FileSystem& fs = FileSystem::real();
    const std::string p = dir.file("save.json");
    const std::string tmp = FileSystem::tempPathFor(p);
    const std::string other = dir.file("other-file");
    TempFolder::write(other, "not yours");
    // Each round puts something else at the temporary name and writes the round's own name as
    // content, so a file left from the round before cannot pass. A round must also leave the
    // temporary name free, or the next symlink or mkfifo would fail.
    for (const char* kind : {"link to a file", "dangling link", "stale file", "fifo"}) {
        std::string k = kind;
        int made = 0;
        if (k == "link to a file") made = ::symlink(other.c_str(), tmp.c_str());
        if (k == "dangling link") made = ::symlink(dir.file("gone").c_str(), tmp.c_str());
        if (k == "stale file") TempFolder::write(tmp, "half a save");
        if (k == "fifo") made = ::mkfifo(tmp.c_str(), 0600);
        ASSERT_EQ(made, 0) << kind;
        ASSERT_TRUE(fs.writeFileAtomic(p, k)) << kind;
        EXPECT_EQ(TempFolder::read(p), k);
        // lstat looks at the entry itself. If a planted link had been renamed onto the target,
        // stat would follow it and could still report a regular file.
        struct stat st {};
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << kind;
        EXPECT_FALSE(fs.exists(tmp)) << kind;
        // Opening a dangling link for writing can create the file it points to, so this name
        // appearing would mean the link had been followed.
        EXPECT_FALSE(fs.exists(dir.file("gone"))) << kind;
        EXPECT_EQ(TempFolder::read(other), "not yours") << kind;
    }

    // A folder with a file inside cannot be removed by a plain unlink or rmdir. The write must
    // succeed without the usual temporary name and leave the folder's content alone.
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
    TempFolder::write(tmp + "/inside", "x");
    // The capture spans both writes, so the single entry expected below proves that the second one
    // did not warn again.
    eng::LogCapture log;
    ASSERT_TRUE(fs.writeFileAtomic(p, "around the folder"));
    EXPECT_EQ(TempFolder::read(p), "around the folder");
    ASSERT_TRUE(fs.writeFileAtomic(p, "again"));
    EXPECT_EQ(TempFolder::read(p), "again");
    EXPECT_EQ(TempFolder::read(tmp + "/inside"), "x");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, eng::LogLevel::Warning);
    EXPECT_NE(log.entries()[0].text.find(tmp), std::string::npos) << log.entries()[0].text;
}

TEST(PosixFileSystem, CopyRenameRemoveAndFolders) {
    TempFolder dir;
    FileSystem& fs = FileSystem::real();
    std::string a = dir.file("a"), b = dir.file("b");
    TempFolder::write(a, std::string(200000, 'q') + "end");
    TempFolder::write(b, "older and different");
    ASSERT_TRUE(fs.copyFile(a, b));
    EXPECT_EQ(TempFolder::read(b), TempFolder::read(a));
    EXPECT_FALSE(TempFolder::exists(FileSystem::tempPathFor(b)));
    // A missing source must fail before the target is touched, so b keeps the content of the
    // previous copy.
    EXPECT_FALSE(fs.copyFile(dir.file("none"), b));
    EXPECT_EQ(TempFolder::read(b), TempFolder::read(a));
    ASSERT_TRUE(fs.rename(a, dir.file("c")));
    EXPECT_FALSE(fs.exists(a));
    EXPECT_TRUE(fs.exists(dir.file("c")));
    ASSERT_TRUE(fs.remove(dir.file("c")));
    // Removing a missing file is an error, while creating folders that already exist succeeds.
    EXPECT_FALSE(fs.remove(dir.file("c")));
    ASSERT_TRUE(fs.createFolders(dir.file("x/y/z")));
    EXPECT_TRUE(fs.createFolders(dir.file("x/y/z")));
    EXPECT_FALSE(fs.createFolders(b + "/sub"));  // b is a file
    EXPECT_TRUE(fs.syncFolder(dir.path()));
    EXPECT_FALSE(fs.syncFolder(dir.file("nothing-here")));
}

TEST(PosixFileSystem, PathHelpers) {
    EXPECT_EQ(FileSystem::folderOf("/a/b/c.json"), "/a/b");
    // The root stays "/" and a bare name gives ".", so the result always names a real folder,
    // never an empty string.
    EXPECT_EQ(FileSystem::folderOf("/c.json"), "/");
    EXPECT_EQ(FileSystem::folderOf("c.json"), ".");
    EXPECT_EQ(FileSystem::join("/a/", "x"), "/a/x");
    EXPECT_EQ(FileSystem::join("/a", "x"), "/a/x");
    // With an empty folder no slash is added; "/x" would turn a relative path into an absolute
    // one.
    EXPECT_EQ(FileSystem::join("", "x"), "x");
}

TEST(MemoryFileSystem, PowerCutKeepsOnlyWhatWasMadeDurable) {
    eng::MemoryFileSystem fs;
    fs.putDurable("/d/a", "old");
    FileSystem::Handle h;
    ASSERT_TRUE(fs.openForWrite("/d/a", h));  // truncates in place
    fs.write(h, "new");
    fs.close(h);
    fs.powerCut();
    EXPECT_EQ(*fs.content("/d/a"), "old");  // never synced

    // Syncing the handle makes the bytes durable but not the name, which belongs to the folder and
    // needs a sync of its own.
    ASSERT_TRUE(fs.openForWrite("/d/b", h));
    fs.write(h, "b");
    fs.sync(h);
    fs.close(h);
    fs.powerCut();
    EXPECT_FALSE(fs.exists("/d/b"));  // its folder entry was never synced

    // No sync follows here: the atomic write has to make both the content and the rename durable
    // before it returns.
    ASSERT_TRUE(fs.writeFileAtomic("/d/a", "atomic"));
    fs.powerCut();
    EXPECT_EQ(*fs.content("/d/a"), "atomic");
    EXPECT_FALSE(fs.exists("/d/a.tmp"));
    EXPECT_EQ(fs.openHandles(), 0);
}

// For every operation of an atomic write, a fault there (once, or for good as in a crash followed by
// a power cut) leaves the file whole: old content or new, never a mix, never missing.
TEST(FaultyFileSystem, AtomicWriteSurvivesAFaultAtEveryStep) {
    const std::string path = "/d/save.json";
    // A run without faults counts the operations, so the loop below covers every step even when
    // the number of steps changes.
    int total = 0;
    {
        eng::MemoryFileSystem mem;
        eng::FaultyFileSystem fs(mem);
        ASSERT_TRUE(fs.writeFileAtomic(path, "new"));
        total = fs.operationCount();
    }
    ASSERT_GE(total, 6);  // open, write, fsync, close, rename, fsync folder
    for (int n = 1; n <= total; ++n) {
        for (bool crash : {false, true}) {
            eng::MemoryFileSystem mem;
            mem.putDurable(path, "old content");
            eng::FaultyFileSystem fs(mem);
            // failFrom makes step n and all later ones fail, so even the cleanup cannot run.
            // failAt breaks only step n, and the cleanup after it works.
            if (crash)
                fs.failFrom(n);
            else
                fs.failAt(n);
            auto r = fs.writeFileAtomic(path, "new");
            // Failure is reported even when the last step, the folder sync, breaks after the
            // rename. The file may then already hold "new", which is why either content is
            // accepted below.
            EXPECT_FALSE(r) << "step " << n;
            EXPECT_NE(r.error.find("Input/output error"), std::string::npos) << r.error;
            if (crash) mem.powerCut();
            auto c = mem.content(path);
            ASSERT_TRUE(c.has_value()) << "step " << n << " crash " << crash;
            EXPECT_TRUE(*c == "old content" || *c == "new") << "step " << n << ": " << *c;
            // Only a single fault leaves the cleanup able to work, so only then must the handle be
            // closed and the temporary file gone.
            if (!crash) {
                EXPECT_EQ(mem.openHandles(), 0) << "step " << n;
                EXPECT_FALSE(mem.exists(FileSystem::tempPathFor(path))) << "step " << n;
            }
        }
    }
}

TEST(FaultyFileSystem, CountsAndNamesOperations) {
    eng::MemoryFileSystem mem;
    eng::FaultyFileSystem fs(mem);
    mem.putDurable("/d/a", "x");
    // Operations count from 1: the copy reads the source first, then opens the temporary file, so
    // the fault hits that open. The log marks a failed operation with "!".
    fs.failAt(2);
    EXPECT_FALSE(fs.copyFile("/d/a", "/d/b"));
    ASSERT_GE(fs.operations().size(), 2u);
    EXPECT_EQ(fs.operations()[0], "read /d/a");
    EXPECT_EQ(fs.operations()[1], "!open /d/b.tmp");
    fs.clearFaults();
    EXPECT_TRUE(fs.copyFile("/d/a", "/d/b"));
    EXPECT_EQ(*mem.content("/d/b"), "x");
}

}  // namespace
