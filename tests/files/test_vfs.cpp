#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_signstatusevent.h"
#include "shell/qlr_engine.h"
#include "files/qlr_findfileflags.h"
#include "files/qlr_ifilesystemposix.h"
#include "files/qlr_pagecache.h"
#include "files/qlr_pak.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_xml.h"
#include "support/fs_fixture.h"
#include "support/pak_writer.h"
#include "support/scoped_state.h"

using namespace qlr;
using fsfix::Slurp;

namespace {

// What the file system writes through the log seam, as "level text".
std::vector<std::string> g_Log;
void CaptureLog(int level, const char* text, void*)
{
    g_Log.push_back(std::to_string(level) + " " + text);
}

pakw::Bytes Text(const std::string& text)
{
    return pakw::Bytes(text.begin(), text.end());
}

struct VfsTest : ::testing::Test {
    TempFolder root;
    std::string profile = root / "profile";
    IFileSystemPosix* fs = nullptr;
    LogSeamSink previousSink = nullptr;
    void* previousUser = nullptr;

    void SetUp() override
    {
        g_Log.clear();
        previousSink = SetLogSeamSink(CaptureLog, nullptr, &previousUser);
        fs = new IFileSystemPosix(profile.c_str(), true, 32);
    }
    void TearDown() override
    {
        delete fs;
        SetLogSeamSink(previousSink, previousUser);
    }

    std::string Read(const char* name) { return Slurp(fs->Open(name, FILEMODE_READ)); }

    void WritePak(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
                  bool packed = false)
    {
        pakw::PakWriter writer;
        for (const auto& [name, text] : files)
            writer.Add(name, Text(text), packed);
        fsfix::WriteBytes(path, writer.Finish());
    }
};

} // namespace

TEST_F(VfsTest, MountOrderDecidesWhichFileIsRead)
{
    for (const char* n : {"a", "b", "c", "d"})
        fsfix::Write(root / (std::string("data/") + n + ".txt"), std::string("data-") + n);
    WritePak(root / "patch01.pak", {{"a.txt", "p1-a"}, {"b.txt", "p1-b"}});
    WritePak(root / "patch00.pak", {{"a.txt", "p0-a"}, {"c.txt", "p0-c"}}, true);
    fsfix::Write(root / "mod/a.txt", "mod-a");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), IFileSystem::MOUNT_LOG_INVALID, "data", 0));
    ASSERT_TRUE(fs->Add((root / "patch00.pak").c_str(), IFileSystem::MOUNT_GAME, nullptr, -1));
    ASSERT_TRUE(fs->Add((root / "patch01.pak").c_str(), IFileSystem::MOUNT_GAME, nullptr, -2));
    ASSERT_TRUE(MountModPath(fs, (root / "mod").c_str()));

    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a.txt", "mod-a"},           // the mod (-100) beats every patch
        {"b.txt", "p1-b"},            // patch01 (-2) beats the data (0)
        {"c.txt", "p0-c"},            // patch00 (-1), packed
        {"d.txt", "data-d"},          // only in the data
        {"B.TXT", "p1-b"},            // archives compare without case
        {"$data:a.txt", "data-a"},    // a prefix reaches its mount only
        {"$profile:a.txt", "<null>"}, // ... and nothing else
        {"$nosuch:a.txt", "<null>"},  // an unknown mount fails
        {"e.txt", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.name), c.expected) << c.name;

    ASSERT_EQ(fs->GetNumFileSystems(), 5);
    const char* order[] = {"mod", "patch01.pak", "patch00.pak", "data", "profile"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(std::string(fs->GetFileSystemPath(i)).ends_with(order[i])) << i;
    EXPECT_STREQ(fs->GetFileSystemName(3), "data");

    // Ordinals: the mount's place in the list over the entry's index.
    VFile* file = fs->Open("b.txt", FILEMODE_READ);
    int handle = file->GetHandle();
    EXPECT_EQ(fs->GetOrdinalNumberFromHandle(handle), 1 << 24 | 1);
    EXPECT_STREQ(fs->GetNameFromHandle(handle), "b.txt");
    VFile* again = fs->Open(handle, FILEMODE_READ);
    EXPECT_EQ(Slurp(again), "p1-b");
    EXPECT_EQ(fs->FreeHandle(handle), 1); // the file still holds one
    file->Close();
    EXPECT_EQ(fs->GetOrdinalNumberFromHandle(-1), -1);

    file = fs->Open("d.txt", FILEMODE_READ);
    handle = file->GetHandle();
    EXPECT_EQ(fs->GetOrdinalNumberFromHandle(handle), 3 << 24);
    fs->FreeHandle(handle);
    file->Close();

    // A mount name far longer than a usual log line is written whole.
    std::string longName(1500, 'm');
    WritePak(root / "long.pak", {{"z.txt", "long-z"}});
    ASSERT_TRUE(fs->Add((root / "long.pak").c_str(), IFileSystem::MOUNT_GAME, longName.c_str(), 9));
    EXPECT_EQ(Read("z.txt"), "long-z");

    // The log names each opened file.
    std::string log = fsfix::ReadFileText(profile + "/filesystem.log");
    EXPECT_NE(log.find(" R 1000001 :b.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("data/d.txt"), std::string::npos) << log;
    EXPECT_NE(log.find(" R 4000000 " + longName + ":z.txt\n"), std::string::npos);
}

TEST_F(VfsTest, PrefixesAndTwoMountsWithOneOrder)
{
    fsfix::Write(profile + "/x.txt", "profile-x");
    fsfix::Write(root / "one/x.txt", "one-x");
    fsfix::Write(root / "two/x.txt", "two-x");
    fsfix::Write(root / "two/only.txt", "two-only");
    fsfix::Write(root / "one/$x.txt", "dollar");
    ASSERT_TRUE(fs->Add((root / "one").c_str(), 1, "one", 5));
    ASSERT_TRUE(fs->Add((root / "two").c_str(), 1, "two", 5));
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"x.txt", "one-x"},      {"$profile:x.txt", "profile-x"}, {"$PROFILE:x.txt", "profile-x"},
        {"$two:x.txt", "two-x"}, {"only.txt", "<null>"},          {"$two:only.txt", "two-only"},
        {"$x.txt", "dollar"},    {"$nosuch:x.txt", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.name), c.expected) << c.name;
    EXPECT_EQ(fs->GetNumFileSystems(), 2); // "two" is not in the list
    EXPECT_FALSE(fs->FileExists("only.txt"));
    EXPECT_TRUE(fs->FileExists("$two:only.txt"));
    EXPECT_FALSE(fs->FileExists("$nosuch:x.txt"));
    // Mounting a path again, in another case, changes nothing.
    std::string upper = root.Path() + "/ONE";
    EXPECT_TRUE(fs->Add(upper.c_str(), 1, "again", 0));
    EXPECT_EQ(fs->GetNumFileSystems(), 2);
}

TEST_F(VfsTest, MixedCaseNamesOnDiskAreFoundUnderLowerCaseNames)
{
    fsfix::Write(root / "data/Textures/Wall.DDS", "wall");
    fsfix::Write(root / "data/Maps/Level1/Entities.ENT", "ents");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    EXPECT_EQ(Read("textures/wall.dds"), "wall");
    EXPECT_EQ(Read("TEXTURES\\WALL.dds"), "wall");
    EXPECT_EQ(Read("maps/level1/entities.ent"), "ents");
    EXPECT_TRUE(fs->FileExists("maps/LEVEL1/entities.ent"));
    char absolute[256];
    ASSERT_TRUE(fs->GetAbsoluteName("textures/wall.dds", absolute, true));
    EXPECT_EQ(std::string(absolute), root / "data/Textures/Wall.DDS");
    // A new file lands in the folder that exists, whatever its case.
    VFile* file = fs->Open("textures/new.txt", FILEMODE_CREATE);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("new", 3), 3);
    file->Close();
    EXPECT_EQ(fsfix::ReadFileText(root / "data/Textures/new.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(root / "data/textures"));
    // Files made after a folder was listed are found too.
    fsfix::Write(root / "data/Textures/Later.DDS", "later");
    EXPECT_EQ(Read("textures/later.dds"), "later");
}

TEST_F(VfsTest, CreationGoesToDirectoriesAndStopsAtReadOnlyFiles)
{
    WritePak(root / "first.pak", {{"new.txt", "archived"}});
    fsfix::Write(root / "a/ro.txt", "read-only");
    fsfix::Write(root / "b/keep.txt", "keep");
    ASSERT_TRUE(fs->Add((root / "first.pak").c_str(), 1, "pak", -5));
    ASSERT_TRUE(fs->Add((root / "a").c_str(), 1, "a", 0));
    ASSERT_TRUE(fs->Add((root / "b").c_str(), 1, "b", 1));
    ::chmod((root / "a/ro.txt").c_str(), 0444);

    VFile* file = fs->Open("new.txt", FILEMODE_CREATE);
    ASSERT_NE(file, nullptr);
    file->Write("created", 7);
    file->Close();
    EXPECT_EQ(fsfix::ReadFileText(root / "a/new.txt"), "created"); // not into the archive
    EXPECT_EQ(Read("new.txt"), "archived");                        // which still wins reads

    EXPECT_EQ(fs->Open("ro.txt", FILEMODE_CREATE), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root / "b/ro.txt"));
    EXPECT_EQ(fs->Open("ro.txt", FILEMODE_UPDATE), nullptr);

    // Update needs the file and writes in place.
    EXPECT_EQ(fs->Open("missing.txt", FILEMODE_UPDATE), nullptr);
    file = fs->Open("keep.txt", FILEMODE_UPDATE);
    ASSERT_NE(file, nullptr);
    file->Seek(2, SEEK_FROM_START);
    EXPECT_EQ(file->Write("XY", 2), 2);
    file->Close();
    EXPECT_EQ(fsfix::ReadFileText(root / "b/keep.txt"), "keXY");

    // Archive entries take no writes.
    file = fs->Open("$pak:new.txt", FILEMODE_READ);
    EXPECT_EQ(file->Write("x", 1), 0);
    file->Close();
}

TEST_F(VfsTest, FailedWritesSetTheThreadsLastError)
{
    fsfix::Write(root / "d/r.txt", "r");
    ASSERT_TRUE(fs->Add((root / "d").c_str(), 1, "d", 0));
    VFile* file = fs->Open("r.txt", FILEMODE_READ);
    EXPECT_EQ(file->Write("abc", 3), 0);
    EXPECT_EQ(file->GetLength(), 1);
    file->Close();
    EXPECT_EQ(fs->GetLastError(), FILEERROR_WRITE);
    EXPECT_EQ(fs->GetLastError(), 0); // reading it clears it
    EXPECT_TRUE(std::find_if(g_Log.begin(), g_Log.end(), [](const std::string& l) {
                    return l.rfind("4 WriteFile failed with", 0) == 0;
                }) != g_Log.end());
    // Another thread sees only its own errors.
    fs->SetLastError(FILEERROR_DEVICE);
    int other = -1;
    std::thread([&] { other = fs->GetLastError(); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(fs->GetLastError(), FILEERROR_DEVICE);
}

TEST_F(VfsTest, HandlesCarryAGenerationAndAreReused)
{
    fsfix::Write(root / "d/f.txt", "f");
    ASSERT_TRUE(fs->Add((root / "d").c_str(), 1, "d", 0));
    VFile* a = fs->Open("f.txt", FILEMODE_READ);
    int first = a->GetHandle();
    fs->FreeHandle(first);
    a->Close();
    EXPECT_EQ(fs->GetNameFromHandle(first), nullptr);
    VFile* b = fs->Open("F.TXT", FILEMODE_READ);
    int second = b->GetHandle();
    EXPECT_EQ(second & 0xFFFF, first & 0xFFFF); // the freed entry comes back
    EXPECT_EQ((second >> 16) & 0xFFFF, ((first >> 16) + 1) & 0xFFFF);
    EXPECT_STREQ(b->GetName(), "F.TXT");
    fs->FreeHandle(second);
    // Many open files grow the table past its first 256 entries.
    std::vector<VFile*> files;
    for (int i = 0; i < 300; ++i)
        files.push_back(fs->Open("f.txt", FILEMODE_READ | FILEMODE_NOPREREAD));
    EXPECT_EQ(std::count(files.begin(), files.end(), nullptr), 0);
    int last = files.back()->GetHandle();
    EXPECT_GE(last & 0xFFFF, 256);
    fs->FreeHandle(last);
    for (VFile* f : files)
        f->Close();
    b->Close();
}

TEST(VfsNames, HelpersFollowTheNameRules)
{
    struct Absolute {
        const char* name;
        bool absolute;
    } absolutes[] = {
        {".\\x", true},   {"./x", true},  {"/x", true},     {"\\x", true},    {"c:/x", true},
        {"c:\\x", true},  {"ab:/", true}, {"c:x", false},   {"x", false},     {"", false},
        {"$a:/x", false}, {"a:", false},  {"x:/y/z", true}, {"a/b:c", false},
    };
    for (const Absolute& a : absolutes)
        EXPECT_EQ(FileSystem::IsAbsoluteFileName(a.name), a.absolute) << a.name;

    struct Concat {
        const char* a;
        const char* b;
        const char* joined;
    } concats[] = {
        {"dir", "file", "dir/file"}, {"dir//", "\\\\file", "dir/file"}, {"", "/file", "file"}, {"/", "file", "file"},
        {"a/b", "", "a/b/"},
    };
    for (const Concat& c : concats) {
        char out[256];
        FileSystem::ConcatenatePath(out, c.a, c.b);
        EXPECT_STREQ(out, c.joined) << c.a << " + " << c.b;
    }
    EXPECT_STREQ(FileSystem::ConcatenatePath("", "x").cstr(), "/x");

    char path[64] = "a/b\\c.txt";
    char leaf[64];
    EXPECT_STREQ(FileSystem::GetPathPart(leaf, path), "a/b\\");
    EXPECT_STREQ(leaf, "c.txt");
    char bare[64] = "c.txt";
    EXPECT_STREQ(FileSystem::GetPathPart(leaf, bare), "");
    EXPECT_STREQ(leaf, "c.txt");

    char internal[64];
    FileSystem::ConvertToInternalName(internal, "Dir\\Sub/FILE.Txt");
    EXPECT_STREQ(internal, "dir/sub/file.txt");
    char system[64];
    EXPECT_EQ(FileSystem::ConvertToSystemName(system, "a\\b/c"), 5);
    EXPECT_STREQ(system, "a/b/c");

    struct Match {
        const char* name;
        const char* pattern;
        bool match;
    } matches[] = {
        {"file.txt", "*.txt", true},
        {"FILE.TXT", "*.txt", true},
        {"file.txt", "f?le.*", true},
        {"f.le", "f?le", false},
        {"file.txt", "*", true},
        {"file.txt", "file.txt**", true},
        {"a.b.c", "*.c", true},
        {"abc", "a*c*", true},
        {"abc", "a*d", false},
        {"", "*", true},
        {"", "?", false},
        {"ab", "a", false},
        {".", "*", true},
        {"x.txt", "*.dds", false},
    };
    for (const Match& m : matches)
        EXPECT_EQ(FileSystem::MatchPattern(m.name, m.pattern), m.match) << m.name << " ~ " << m.pattern;
}

TEST_F(VfsTest, CheckedNamesStayInsideTheMountsAndWriteOnlyIntoProfileAndSaves)
{
    fsfix::Write(root / "data/a.txt", "a");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    fs->OnSignStatus("Player");
    struct Case {
        const char* name;
        uint mode;
        bool allowed;
    } cases[] = {
        {"a.txt", FILEMODE_READ, true},
        {"sub/a.txt", FILEMODE_READ, true},
        {"$data:a.txt", FILEMODE_READ, true},
        {"/etc/passwd", FILEMODE_READ, false},
        {"\\etc\\passwd", FILEMODE_READ, false},
        {"./a.txt", FILEMODE_READ, false},
        {".hidden", FILEMODE_READ, false},
        {"c:/x", FILEMODE_READ, false},
        {"../a.txt", FILEMODE_READ, false},
        {"sub/../../a.txt", FILEMODE_READ, false},
        {"sub\\..\\a.txt", FILEMODE_READ, false},
        {"$data:../a.txt", FILEMODE_READ, false},
        {"$data:/etc/passwd", FILEMODE_READ, false},
        {"$nosuch:a.txt", FILEMODE_READ, false},
        {"", FILEMODE_READ, false},
        {"a..b.txt", FILEMODE_READ, true},
        {"a.txt", FILEMODE_CREATE, false},
        {"$data:a.txt", FILEMODE_UPDATE, false},
        {"$profile:options.txt", FILEMODE_CREATE, true},
        {"$saves:save1.sav", FILEMODE_CREATE, true},
        {"$SAVES:save1.sav", FILEMODE_UPDATE, true},
        {"$saves:../escape.sav", FILEMODE_CREATE, false},
        // control characters
        {"a\x01.txt", FILEMODE_READ, false},
        {"a\tb.txt", FILEMODE_READ, false},
        {"sub\n/a.txt", FILEMODE_READ, false},
        {"a\x7f.txt", FILEMODE_READ, false},
        {"$saves:slot\r.sav", FILEMODE_CREATE, false},
        {"caf\xc3\xa9.txt", FILEMODE_READ, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs->CheckName(c.name, c.mode), c.allowed) << c.name << " mode " << c.mode;
    EXPECT_EQ(Slurp(fs->OpenChecked("a.txt", FILEMODE_READ)), "a");
    EXPECT_EQ(fs->OpenChecked("../data/a.txt", FILEMODE_READ), nullptr);
    EXPECT_EQ(fs->OpenChecked("a.txt", FILEMODE_CREATE), nullptr);
    VFile* save = fs->OpenChecked("$saves:slot.sav", FILEMODE_CREATE);
    ASSERT_NE(save, nullptr);
    save->Close();
    EXPECT_TRUE(std::filesystem::exists(profile + "/Player/slot.sav"));
}

// Every path that writes applies the rules of checked names to names that
// go through the mounts: nothing climbs out of its mount. The content
// operations take checked names only.
TEST_F(VfsTest, WritesNeverLeaveTheirMount)
{
    fsfix::Write(root / "data/a.txt", "a");
    fsfix::Write(root / "victim.txt", "keep");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    fs->OnSignStatus("Player");
    const std::string outside = root / "escape.bin";

    for (const char* name : {"$profile:../escape.bin", "$profile:sub/../../escape.bin", "$saves:../../escape.bin",
                             "$PROFILE:..\\escape.bin", "$data:a.txt", "$profile:bad\x01.bin", "../escape.bin"}) {
        EXPECT_FALSE(fs->SaveContent(CONTENT_DEFAULT, name, nullptr, nullptr, "12345", 5)) << name;
        EXPECT_EQ(fs->CreateContent(name, nullptr, 5), nullptr) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(fsfix::ReadFileText(root / "data/a.txt"), "a");
    EXPECT_TRUE(fs->SaveContent(CONTENT_DEFAULT, "$saves:one.sav", nullptr, nullptr, "12345", 5));
    EXPECT_EQ(fsfix::ReadFileText(profile + "/Player/one.sav"), "12345");

    // Writes through mounts by the plain forms.
    for (const char* name :
         {"$profile:../escape.bin", "$data:../escape.bin", "sub/../../escape.bin", "$profile:x\ty.bin"}) {
        EXPECT_EQ(fs->Open(name, FILEMODE_CREATE), nullptr) << name;
        EXPECT_EQ(fs->Open(name, FILEMODE_UPDATE), nullptr) << name;
        EXPECT_FALSE(fs->CopyFileA(name, "a.txt")) << name;
        EXPECT_FALSE(fs->MakeDirectory(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(fs->Delete("$data:../victim.txt"));
    EXPECT_FALSE(fs->Delete("$profile:../../victim.txt"));
    EXPECT_EQ(fsfix::ReadFileText(root / "victim.txt"), "keep");
    SFileDescription description;
    EXPECT_FALSE(fs->SetFileDescription("$data:../victim.txt", description));
    // The engine's own names of the operating system keep working.
    VFile* own = fs->Open(outside.c_str(), FILEMODE_CREATE);
    ASSERT_NE(own, nullptr);
    own->Close();
    EXPECT_TRUE(fs->Delete(outside.c_str()));
    EXPECT_TRUE(fs->MakeDirectory("$profile:shots"));

    // Content is read by checked names too.
    MemoryBuffer buffer;
    EXPECT_TRUE(fs->LoadContent(CONTENT_DEFAULT, "$saves:one.sav", buffer));
    EXPECT_FALSE(fs->LoadContent(CONTENT_DEFAULT, "$saves:../../victim.txt", buffer));
    EXPECT_FALSE(fs->LoadContent(CONTENT_DEFAULT, (root / "victim.txt").c_str(), buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), buffer.GetSize()), "12345");
}

// Rename replaces a file of the new name in the mount that holds the old
// one, and never leaves that mount.
TEST_F(VfsTest, RenameReplacesWithinTheMount)
{
    fsfix::Write(root / "data/new.txt", "new");
    fsfix::Write(root / "data/old.txt", "old");
    fsfix::Write(root / "victim.txt", "keep");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    EXPECT_TRUE(fs->Rename("new.txt", "old.txt"));
    EXPECT_EQ(fsfix::ReadFileText(root / "data/old.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(root / "data/new.txt"));
    fsfix::Write(root / "profile/a.txt", "a");
    EXPECT_TRUE(fs->Rename("$profile:a.txt", "b.txt"));
    EXPECT_EQ(fsfix::ReadFileText(profile + "/b.txt"), "a");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"$profile:b.txt", "$profile:../victim.txt"},
             {"$profile:b.txt", "$data:b.txt"},
             {"$profile:../victim.txt", "$profile:c.txt"},
             {"$profile:missing.txt", "$profile:c.txt"},
             {"$profile:b.txt", (root / "victim.txt")}}) {
        EXPECT_FALSE(fs->Rename(from.c_str(), to.c_str())) << from << " -> " << to;
    }
    EXPECT_EQ(fsfix::ReadFileText(root / "victim.txt"), "keep");
    EXPECT_EQ(fsfix::ReadFileText(profile + "/b.txt"), "a");
}

TEST_F(VfsTest, SignInPointsTheSavesMountAtASafeUserFolder)
{
    ASSERT_NE(fs->FindMount("profile"), nullptr);
    EXPECT_EQ(fs->FindMount("saves"), nullptr);
    struct Case {
        const char* user;
        const char* folder;
    } cases[] = {
        {"Player One", "Player One"}, {"../../etc", "_._.._etc"}, {"a/b\\c:d", "a_b_c_d"}, {"..", "_"}, {"", "_"},
        {".hidden.", "_hidden"},
    };
    for (const Case& c : cases) {
        fs->OnEvent(SignStatusEventBase(c.user));
        IFileSystem::FileSystemDef* saves = fs->FindMount("saves");
        ASSERT_NE(saves, nullptr);
        EXPECT_EQ(std::string(saves->m_Path.cstr()), profile + "/" + c.folder) << c.user;
        EXPECT_TRUE(std::filesystem::is_directory(saves->m_Path.cstr()));
    }
    EXPECT_EQ(fs->GetNumFileSystems(), 2); // profile 1000, saves 1001
    char safe[80];
    IFileSystemPosix::MakeSafeFolderName(safe, std::string(500, 'n').c_str());
    EXPECT_EQ(std::string(safe), std::string(64, 'n'));

    // Without a profile the event changes nothing.
    IFileSystemPosix bare(nullptr, false, 4);
    bare.OnEvent(SignStatusEventBase("Player"));
    EXPECT_EQ(bare.GetNumFileSystems(), 0);
    EXPECT_EQ(bare.FindMount("saves"), nullptr);
    fs->SetCurrent();
}

TEST_F(VfsTest, SettingsMountPathsWithRunningOrders)
{
    for (const char* d : {"s1", "s2", "s3"})
        fsfix::Write(root / (std::string(d) + "/f.txt"), d);
    std::string s1 = root / "s1", s2 = root / "s2", s3 = root / "s3", bad = root / "missing";
    std::string xml = "<settings><video/><filesystem>"
                      "<path directory='" +
                      s1 +
                      "' name='first'/>"
                      "<path directory='' name='empty' order='3'/>"
                      "<other directory='" +
                      s3 +
                      "'/>"
                      "<path directory='" +
                      s2 +
                      "' order='-7'/>"
                      "<path name='nodirectory'/>"
                      "<path directory='" +
                      s3 +
                      "' name='third' order=''/>"
                      "<path directory='" +
                      bad +
                      "'/>"
                      "</filesystem></settings>";
    TiXmlDocument document;
    document.Parse(xml.c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    EXPECT_TRUE(fs->OnChangeSettings(document.RootElement()));
    // s2 at -7, s1 at 0, s3 at 1 (the missing path would have been 2).
    ASSERT_EQ(fs->GetNumFileSystems(), 4);
    EXPECT_EQ(std::string(fs->GetFileSystemPath(0)), s2);
    EXPECT_EQ(std::string(fs->GetFileSystemPath(1)), s1);
    EXPECT_EQ(std::string(fs->GetFileSystemPath(2)), s3);
    EXPECT_EQ(std::string(fs->GetFileSystemName(1)), "first");
    EXPECT_EQ(Read("f.txt"), "s2");
    EXPECT_NE(std::find(g_Log.begin(), g_Log.end(), "4 FileSystem: Path '" + bad + "' is not valid"), g_Log.end());

    // A settings element without "filesystem" gets an empty one.
    TiXmlDocument bare;
    bare.Parse("<settings/>");
    EXPECT_TRUE(fs->OnChangeSettings(bare.RootElement()));
    EXPECT_NE(bare.RootElement()->FirstChildElement("filesystem"), nullptr);
    EXPECT_EQ(fs->GetNumFileSystems(), 4);
}

// The engine's module: its type, the settings it reads when inserted, the
// sign-in event it answers, and the engine's shortcut to it.
TEST_F(VfsTest, TheFileSystemIsTheEnginesModule)
{
    Module* module = fs;
    ASSERT_NE(FileSystem::SafeCast(module), nullptr);
    EXPECT_EQ(FileSystem::SafeCast(module)->GetNumFileSystems(), fs->GetNumFileSystems());
    EXPECT_EQ(module->GetTypeID(), 100013u);
    EXPECT_NE(Module::SafeCast(module), nullptr);
    EXPECT_EQ(FileSystem::SafeCast(static_cast<BaseItem*>(nullptr)), nullptr);

    fsfix::Write(root / "data/f.txt", "data");
    std::string xml =
        "<config><filesystem><path directory='" + (root / "data") + "' name='data'/></filesystem></config>";
    TiXmlDocument settings;
    settings.Parse(xml.c_str());
    fs->OnInsert(settings.RootElement());
    EXPECT_NE(fs->FindMount("data"), nullptr);
    EXPECT_EQ(Read("f.txt"), "data");

    // Only the sign-in event moves the saves mount.
    fs->OnEvent(SetPausedEvent(true));
    EXPECT_EQ(fs->FindMount("saves"), nullptr);
    fs->OnEvent(SignStatusEventBase("Mira"));
    ASSERT_NE(fs->FindMount("saves"), nullptr);
    EXPECT_EQ(std::string(fs->FindMount("saves")->m_Path.cstr()), profile + "/Mira");

    struct BareEngine : Engine {
        BareEngine() : Engine(CStr("vfs"), CStr("")) {}
    };
    auto* engine = new BareEngine();
    auto* inserted = new IFileSystemPosix((root / "second").c_str(), false, 4);
    ASSERT_TRUE(engine->InsertModule(inserted));
    // Both reach the one inserted, of 4 cache pages.
    ASSERT_NE(engine->GetFileSystem(), nullptr);
    EXPECT_EQ(static_cast<IFileSystem*>(engine->GetFileSystem())->GetCachePageCount(), 4);
    ASSERT_NE(GetFileSystem(), nullptr);
    EXPECT_EQ(static_cast<IFileSystem*>(GetFileSystem())->GetCachePageCount(), 4);
    // Inserted, it has read the engine's settings: an empty "filesystem" element.
    EXPECT_NE(engine->GetSettings()->RootElement()->FirstChildElement("filesystem"), nullptr);
    engine->SendEvent(SignStatusEventBase("Oda"));
    ASSERT_NE(inserted->FindMount("saves"), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(root / "second/Oda"));
    EXPECT_EQ(fs->FindMount("saves")->m_Path.cstr(), profile + "/Mira"); // the other one is untouched
    engine->Destroy();
    delete engine;
    EXPECT_EQ(GetFileSystem(), nullptr); // the engine released it
    fs->SetCurrent();
}

TEST_F(VfsTest, CorruptArchivesAreRefusedAndTheOtherMountsKeepWorking)
{
    fsfix::Write(root / "data/a.txt", "data-a");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    WritePak(root / "good.pak", {{"a.txt", "pak-a"}, {"b.txt", "pak-b"}}, true);
    pakw::Bytes good = pakw::Bytes(std::filesystem::file_size(root / "good.pak"));
    {
        std::ifstream in(root / "good.pak", std::ios::binary);
        in.read(reinterpret_cast<char*>(good.data()), static_cast<std::streamsize>(good.size()));
    }
    pakw::Bytes truncated(good.begin(), good.end() - 3);
    pakw::Bytes notPak = Text("this is no archive at all");
    pakw::Bytes wrongCount = good;
    // The root's child count sits 4 bytes after "FILE", its length and the
    // root's kind and empty name: make it absurd.
    auto at = std::search(wrongCount.begin(), wrongCount.end(), std::begin("FILE"), std::end("FILE") - 1);
    ASSERT_NE(at, wrongCount.end());
    at[10] = 0xFF;
    at[11] = 0xFF;
    int order = -10;
    for (const auto& [name, bytes] : {std::pair{"truncated.pak", truncated}, std::pair{"text.pak", notPak},
                                      std::pair{"count.pak", wrongCount}}) {
        std::string path = root / name;
        fsfix::WriteBytes(path, bytes);
        g_Log.clear();
        EXPECT_FALSE(fs->Add(path.c_str(), IFileSystem::MOUNT_GAME, nullptr, order--)) << name;
        EXPECT_EQ(g_Log, std::vector<std::string>{"4 Cannot open resource file " + path}) << name;
    }
    EXPECT_EQ(fs->GetNumFileSystems(), 2);
    EXPECT_EQ(Read("a.txt"), "data-a");
    ASSERT_TRUE(fs->Add((root / "good.pak").c_str(), IFileSystem::MOUNT_GAME, nullptr, -1));
    EXPECT_EQ(Read("a.txt"), "pak-a");
    EXPECT_EQ(Read("b.txt"), "pak-b");
}

TEST_F(VfsTest, WholeFileOperations)
{
    fsfix::Write(root / "data/dir/text.txt", "line one\nline two\n");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    WritePak(root / "p.pak", {{"inpak/entry.txt", "entry"}});
    ASSERT_TRUE(fs->Add((root / "p.pak").c_str(), 1, "pak", 5));

    void* data = nullptr;
    int size = 0;
    ASSERT_EQ(fs->Load("dir/text.txt", &data, &size, true), 1);
    EXPECT_EQ(size, 18);
    EXPECT_STREQ(static_cast<char*>(data), "line one\nline two\n");
    fs->UnloadFile(data);
    EXPECT_EQ(fs->Load("nothing.txt", &data, &size, false), 0);

    MemoryBuffer buffer(4);
    buffer.Write("ab", 2);
    ASSERT_TRUE(fs->LoadContent(CONTENT_DEFAULT, "inpak/entry.txt", buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), buffer.GetSize()), "abentry");
    EXPECT_FALSE(fs->LoadContent(CONTENT_DEFAULT, "nothing.txt", buffer));

    EXPECT_TRUE(fs->SaveContent(CONTENT_DEFAULT, "$profile:saved.bin", nullptr, nullptr, "12345", 5));
    EXPECT_EQ(fsfix::ReadFileText(profile + "/saved.bin"), "12345");
    EXPECT_FALSE(fs->SaveContent(CONTENT_DEFAULT, "saved.bin", nullptr, nullptr, "1", 1)); // needs a prefix

    std::string big(100000, 'q');
    fsfix::Write(root / "data/big.bin", big);
    EXPECT_TRUE(fs->CopyFileA("$profile:copy.bin", "big.bin"));
    EXPECT_EQ(fsfix::ReadFileText(profile + "/copy.bin"), big);

    VFile* file = fs->Open("dir/text.txt", FILEMODE_READ);
    char line[16];
    EXPECT_STREQ(file->Gets(line, 15), "line one\n");
    EXPECT_EQ(file->Gets(line, 4), nullptr); // no newline within 4
    file->Close();

    char out[256];
    EXPECT_TRUE(fs->GetDirectoryOfFile("dir/text.txt", out));
    EXPECT_STREQ(out, "dir");
    EXPECT_TRUE(fs->GetDirectoryOfFile("big.bin", out));
    EXPECT_STREQ(out, "big.bin");
    EXPECT_TRUE(fs->GetDirectoryOfFile("inpak/entry.txt", out));
    EXPECT_STREQ(out, "inpak");
    EXPECT_FALSE(fs->GetDirectoryOfFile("dir/none.txt", out));

    for (int i = 0; i < 3; ++i)
        fsfix::Write(root / ("data/shot00" + std::to_string(i) + ".tga"), "x");
    char name[256];
    EXPECT_STREQ(fs->GetFreeFileName("shot%03d.tga", name, 10), "shot003.tga");
    EXPECT_EQ(fs->GetFreeFileName("shot%03d.tga", name, 3), nullptr);

    EXPECT_TRUE(fs->GetRelativeName((root / "data/Dir/Text.txt").c_str(), out));
    EXPECT_STREQ(out, "dir/text.txt");
    EXPECT_TRUE(fs->GetRelativeName("Some\\Name.TXT", out));
    EXPECT_STREQ(out, "some/name.txt");
    EXPECT_FALSE(fs->GetRelativeName("/elsewhere/x", out));

    EXPECT_FALSE(fs->GetAbsoluteName("$profile:later.txt", out, true));
    EXPECT_TRUE(fs->GetAbsoluteName("$profile:later.txt", out, false));
    EXPECT_EQ(std::string(out), profile + "/later.txt");
}

TEST_F(VfsTest, DirectoriesDescriptionsAndSearches)
{
    fsfix::Write(root / "one/a.txt", "a");
    fsfix::Write(root / "one/b.dds", "bb");
    fsfix::Write(root / "two/c.txt", "ccc");
    fsfix::Write(root / "two/sub/d.txt", "d");
    std::filesystem::create_directories(root / "three/empty");
    ASSERT_TRUE(fs->Add((root / "one").c_str(), 1, "one", 0));
    ASSERT_TRUE(fs->Add((root / "three").c_str(), 1, "three", 1));
    ASSERT_TRUE(fs->Add((root / "two").c_str(), 1, "two", 2));

    auto find = [&](const char* pattern, uint flags = 0) {
        std::vector<std::string> names;
        SFileDescription d;
        VFindFile* search = fs->FindFile(pattern, d, flags);
        if (!search)
            return names;
        do
            names.push_back(d.name + std::string(":") + std::to_string(d.size));
        while (search->GetNext(d));
        search->Close();
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(find("*.txt"), (Names{"a.txt:1", "c.txt:3"})); // "three" has no match: passed over
    EXPECT_EQ(find("*.DDS"), (Names{"b.dds:2"}));
    EXPECT_EQ(find("$two:*.txt"), (Names{"c.txt:3"}));
    EXPECT_EQ(find("SUB/*"), (Names{"d.txt:1"}));
    EXPECT_EQ(find("*.none"), Names{});
    EXPECT_EQ(find((root / "two/*.txt").c_str()), (Names{"c.txt:3"}));
    // "three/empty" matches only "." and ".." under "empty/*": the search ends there.
    EXPECT_EQ(find("empty/*"), Names{});
    // Names alone: the same matches in the same mounts, without sizes.
    EXPECT_EQ(find("*.txt", FINDFILE_NAMES_ONLY), (Names{"a.txt:0", "c.txt:0"}));
    EXPECT_EQ(find("$two:*", FINDFILE_NAMES_ONLY), (Names{"c.txt:0", "sub:0"}));
    EXPECT_EQ(find("empty/*", FINDFILE_NAMES_ONLY), Names{});
    {
        SFileDescription d;
        VFindFile* search = fs->FindFile("$two:s*", d, FINDFILE_NAMES_ONLY);
        ASSERT_NE(search, nullptr);
        EXPECT_STREQ(d.name, "sub");
        EXPECT_NE(d.attributes & FILEATTR_DIRECTORY, 0u);
        search->Close();
    }

    EXPECT_TRUE(fs->MakeDirectory("newdir"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "one/newdir"));
    EXPECT_TRUE(fs->MakeDirectory("NEWDIR"));
    EXPECT_TRUE(fs->MakeDirectory((root / "abs").c_str()));
    EXPECT_TRUE(fs->MakeDirectory((root / "abs").c_str()));

    SFileDescription d;
    ASSERT_TRUE(fs->GetFileDescription("c.txt", d));
    EXPECT_STREQ(d.name, "c.txt");
    EXPECT_EQ(d.size, 3u);
    EXPECT_EQ(d.storedSize, 3u);
    EXPECT_EQ(d.attributes & FILEATTR_DIRECTORY, 0u);
    EXPECT_GE(d.lastWriteTime.year, 2020);
    ASSERT_TRUE(fs->GetFileDescription("sub", d));
    EXPECT_NE(d.attributes & FILEATTR_DIRECTORY, 0u);
    EXPECT_EQ(d.size, 0u);

    SFileDescription change = d;
    ASSERT_TRUE(fs->GetFileDescription("a.txt", change));
    change.lastWriteTime = SDateTime{2021, 3, 0, 14, 10, 20, 30, 400};
    change.attributes |= FILEATTR_READONLY;
    ASSERT_TRUE(fs->SetFileDescription("a.txt", change));
    ASSERT_TRUE(fs->GetFileDescription("a.txt", d));
    EXPECT_NE(d.attributes & FILEATTR_READONLY, 0u);
    EXPECT_EQ(d.lastWriteTime.year, 2021);
    EXPECT_EQ(d.lastWriteTime.day, 14);
    EXPECT_EQ(d.lastWriteTime.second, 30);
    EXPECT_EQ(d.lastWriteTime.millisecond, 400);

    EXPECT_FALSE(fs->Delete("a.txt")); // read-only now
    EXPECT_TRUE(fs->Delete("c.txt"));
    EXPECT_FALSE(fs->FileExists("c.txt"));
    EXPECT_TRUE(fs->Delete("newdir"));
    EXPECT_FALSE(std::filesystem::exists(root / "one/newdir"));
}

TEST(VfsDates, OrderIgnoresTheDayOfWeek)
{
    SDateTime a{2020, 1, 3, 2, 3, 4, 5, 6};
    SDateTime b = a;
    b.dayOfWeek = 5;
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    b.millisecond = 7;
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    b = a;
    b.month = 2;
    b.day = 1;
    EXPECT_TRUE(a < b);
    a.Zero();
    EXPECT_EQ(a, SDateTime());
    a.SetCurrentUTC();
    EXPECT_GE(a.year, 2020);
    EXPECT_GE(a.month, 1);
}

// The program's folder, for the length of a test, is a folder of the test's
// own: what a program finds beside itself is laid out there.
class ScopedProgramFolder {
public:
    explicit ScopedProgramFolder(const std::string& folder) : m_Folder(folder + "/")
    {
        std::filesystem::create_directories(folder);
        plat::SetModuleFolder(folder.c_str());
    }
    ~ScopedProgramFolder() { plat::SetModuleFolder(nullptr); }
    const std::string& Path() const { return m_Folder; }

private:
    std::string m_Folder;
};

TEST_F(VfsTest, PatchArchivesAreTakenFromTheProgramsFolder)
{
    ScopedProgramFolder program(root / "program");
    char folder[256];
    ASSERT_TRUE(plat::GetModuleFolder(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), program.Path());
    WritePak(program.Path() + "patch00.pak", {{"p.txt", "zero"}, {"q.txt", "zero-q"}});
    WritePak(program.Path() + "patch01.pak", {{"p.txt", "one"}});
    // Another current folder must not matter.
    {
        ScopedCurrentFolder elsewhere(root.Path());
        SignFiles(fs, "$$$SIGNEDFILES$$$");
    }
    EXPECT_EQ(fs->GetNumFileSystems(), 3);
    EXPECT_EQ(Read("p.txt"), "one");
    EXPECT_EQ(Read("q.txt"), "zero-q");

    SignFiles(fs, "b.sig,a.sig,b.sig,c.sig");
    const auto& signs = fs->GetFileSigns();
    ASSERT_EQ(signs.Count(), 3u);
    EXPECT_STREQ(signs[0].text.cstr(), "a.sig");
    EXPECT_STREQ(signs[2].text.cstr(), "c.sig");
    EXPECT_EQ(fs->GetNumFileSystems(), 3);
}

TEST_F(VfsTest, AbsoluteDotNamesFallBackToTheProgramsFolder)
{
    ScopedProgramFolder program(root / "program");
    fsfix::Write(program.Path() + "qlr_vfs_beside.txt", "beside");
    // A file system knows its program's folder from its making on.
    delete fs;
    fs = new IFileSystemPosix(profile.c_str(), true, 32);
    EXPECT_EQ(std::string(fs->GetProgramFolder()), program.Path());
    std::string text, here;
    {
        ScopedCurrentFolder elsewhere(root.Path());
        text = Read(".\\qlr_vfs_beside.txt");
        fsfix::Write(root / "qlr_vfs_beside.txt", "here");
        here = Read("./qlr_vfs_beside.txt");
    }
    EXPECT_EQ(text, "beside");
    EXPECT_EQ(here, "here");
}

TEST_F(VfsTest, NamesTooLongForTheirBuffersNameNothing)
{
    std::string data = root / "data";
    // A file whose path is exactly what a cut-short longer name would give.
    std::string fits(254 - data.size(), 'x');
    fsfix::Write(data + "/" + fits, "cut");
    ASSERT_TRUE(fs->Add(data.c_str(), 1, "data", 0));
    EXPECT_EQ(Read(fits.c_str()), "cut");
    for (const std::string& name : {fits + "yyyy", std::string(300, 'x')}) {
        EXPECT_EQ(Read(name.c_str()), "<null>") << name.size();
        EXPECT_FALSE(fs->FileExists(name.c_str()));
        EXPECT_EQ(fs->Open(name.c_str(), FILEMODE_CREATE), nullptr);
    }
    std::string absolute = data + "/" + fits + std::string(10, 'z');
    EXPECT_EQ(Read(absolute.c_str()), "<null>");
    char out[256];
    EXPECT_FALSE(fs->GetAbsoluteName((std::string(300, '/')).c_str(), out, false));
}

TEST(VfsProfile, ARelativeProfileNameLivesInTheDocumentsFolder)
{
    TempFolder home;
    ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", (home / "config").c_str());
    std::filesystem::create_directories(home / "Docs");

    struct Case {
        const char* userDirs; // null: no user-dirs.dirs
        const char* expected;
    } cases[] = {
        {nullptr, "/Game"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/Docs/Game"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", "/Game"}, // not there: the home folder
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(home / "config");
        if (c.userDirs)
            fsfix::Write(home / "config/user-dirs.dirs", c.userDirs);
        std::filesystem::remove_all(home / "Game");
        std::filesystem::remove_all(home / "Docs/Game");
        IFileSystemPosix fs("Game", false, 4);
        ASSERT_NE(fs.FindMount("profile"), nullptr) << c.expected;
        EXPECT_EQ(std::string(fs.FindMount("profile")->m_Path.cstr()), home.Path() + c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(home.Path() + c.expected));
        EXPECT_EQ(fs.GetFileSystemName(0), std::string("profile"));
    }
}

TEST(VfsLifecycle, OneCurrentFileSystemWithTheFullCache)
{
    EXPECT_FALSE(IsFileSystem());
    FileSystem* fs = CreateFileSystem(nullptr, false);
    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(IsFileSystem());
    EXPECT_EQ(static_cast<IFileSystem*>(GetFileSystem())->GetCachePageCount(), 2048);
    EXPECT_TRUE(fs->HasType(100013) && fs->HasType(100000) && fs->HasType(0));
    EXPECT_FALSE(fs->HasType(100001));
    EXPECT_STREQ(fs->GetTypeName(), "FileSystem");
    auto* ifs = static_cast<IFileSystem*>(fs);
    EXPECT_EQ(ifs->GetCachePageCount(), 2048);
    EXPECT_EQ(PageCache::PAGE_SIZE, 32768);
    EXPECT_EQ(fs->GetNumFileSystems(), 0); // no profile name, no profile mount
    // A second one becomes current; deleting it leaves none current.
    auto* other = new IFileSystemPosix(nullptr, false, 4);
    EXPECT_EQ(static_cast<IFileSystem*>(GetFileSystem())->GetCachePageCount(), 4);
    delete fs;
    ASSERT_TRUE(IsFileSystem());
    EXPECT_EQ(static_cast<IFileSystem*>(GetFileSystem())->GetCachePageCount(), 4);
    delete other;
    EXPECT_EQ(GetFileSystem(), nullptr);
}

TEST_F(VfsTest, StreamsOpenNamesThroughTheCurrentFileSystem)
{
    WritePak(root / "p.pak", {{"streamed.txt", "from the archive"}}, true);
    ASSERT_TRUE(fs->Add((root / "p.pak").c_str(), 1, "pak", 0));
    CFileInputStream in("STREAMED.TXT");
    ASSERT_TRUE(in.IsOpen());
    char text[32] = {};
    EXPECT_EQ(in.Read(text, sizeof text), 16);
    EXPECT_STREQ(text, "from the archive");
    {
        CFileOutputStream out("$profile:written.txt");
        ASSERT_TRUE(out.IsOpen());
        out << "profile text";
    }
    EXPECT_EQ(fsfix::ReadFileText(profile + "/written.txt"), "profile text");
}

TEST_F(VfsTest, LoadContentCountsOnlyTheBytesThatWereRead)
{
    // A packed entry whose body does not inflate: its length is known, its
    // bytes never arrive.
    pakw::Bytes body(64, 0xAB);
    unsigned offset = 12 + 8 + 35 + 8;
    pakw::Bytes tree;
    pakw::PutDirectory(tree, "", 1);
    pakw::PutFile(tree, "broken.bin", offset, 64, 1000, true);
    fsfix::WriteBytes(root / "broken.pak", pakw::Form({{"HEAD", pakw::Head()}, {"DATA", body}, {"FILE", tree}}));
    ASSERT_TRUE(fs->Add((root / "broken.pak").c_str(), 1, "pak", 0));

    MemoryBuffer buffer(4);
    buffer.Write("ab", 2);
    EXPECT_FALSE(fs->LoadContent(CONTENT_DEFAULT, "broken.bin", buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), buffer.GetSize()), "ab");
}

// Whole files arrive exactly behind what the buffer held, from a directory
// (across several cache pages) and from archives, stored or packed.
TEST_F(VfsTest, LoadContentReadsWholeFilesOfEveryMount)
{
    std::string pages(3 * PageCache::PAGE_SIZE + 17, '\0');
    for (std::size_t i = 0; i < pages.size(); ++i)
        pages[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    fsfix::Write(root / "data/pages.bin", pages);
    fsfix::Write(root / "data/empty.bin", "");
    ASSERT_TRUE(fs->Add((root / "data").c_str(), 1, "data", 0));
    WritePak(root / "stored.pak", {{"stored.txt", pages}});
    WritePak(root / "packed.pak", {{"packed.txt", pages}}, true);
    ASSERT_TRUE(fs->Add((root / "stored.pak").c_str(), 1, "stored", 1));
    ASSERT_TRUE(fs->Add((root / "packed.pak").c_str(), 1, "packed", 2));

    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"pages.bin", pages}, {"empty.bin", ""}, {"stored.txt", pages}, {"packed.txt", pages}}) {
        MemoryBuffer buffer(4);
        buffer.Write("ab", 2);
        ASSERT_TRUE(fs->LoadContent(CONTENT_DEFAULT, name.c_str(), buffer)) << name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetData()), buffer.GetSize()), "ab" + content) << name;
        // The file reads the same afterwards through the cache.
        EXPECT_EQ(Read(name.c_str()), content) << name;
    }
}

TEST_F(VfsTest, SaveContentReportsAWriteThatFailed)
{
    // A device that takes no bytes: the file is created, the write fails.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_directories(profile);
    std::filesystem::create_symlink("/dev/full", profile + "/full.bin");
    EXPECT_FALSE(fs->SaveContent(CONTENT_DEFAULT, "$profile:full.bin", nullptr, nullptr, "12345", 5));
    EXPECT_TRUE(fs->SaveContent(CONTENT_DEFAULT, "$profile:fine.bin", nullptr, nullptr, "12345", 5));
    EXPECT_EQ(fsfix::ReadFileText(profile + "/fine.bin"), "12345");
}
