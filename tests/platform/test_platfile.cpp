#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/fs_fixture.h"
#include "support/scoped_state.h"
#include "plat_file.h"

namespace {

struct Resolved {
    bool ok;
    std::string path;
};

Resolved Resolve(const std::string& path, bool leafMayBeMissing)
{
    char out[256];
    bool ok = plat::ResolvePath(path.c_str(), out, sizeof out, leafMayBeMissing);
    return {ok, out};
}

} // namespace

TEST(PlatFile, PathsResolveWithoutCasePreferringExactNames)
{
    TempFolder dir;
    const std::string r = dir.Path();
    fsfix::Write(r + "/Data/Maps/Level.ENT", "x");
    fsfix::Write(r + "/Data/both.txt", "lower");
    fsfix::Write(r + "/Data/BOTH.txt", "upper");
    struct Case {
        std::string path;
        bool leafMayBeMissing;
        bool ok;
        std::string expected;
    } cases[] = {
        {r + "/data/maps/level.ent", false, true, r + "/Data/Maps/Level.ENT"},
        {r + "/DATA/MAPS/LEVEL.ENT", false, true, r + "/Data/Maps/Level.ENT"},
        {r + "/Data/Maps/Level.ENT", false, true, r + "/Data/Maps/Level.ENT"},
        {r + "/data/both.txt", false, true, r + "/Data/both.txt"},
        {r + "/data/BOTH.txt", false, true, r + "/Data/BOTH.txt"},
        {r + "/data/maps/new.ent", false, false, r + "/data/maps/new.ent"},
        {r + "/data/maps/New.ent", true, true, r + "/Data/Maps/New.ent"},
        {r + "/data/none/new.ent", true, false, r + "/data/none/new.ent"},
        {r + "/data/maps/../both.txt", false, true, r + "/Data/Maps/../both.txt"},
        {r + "//data//maps/./level.ent", false, true, r + "/Data/Maps/Level.ENT"},
    };
    for (const Case& c : cases) {
        Resolved got = Resolve(c.path, c.leafMayBeMissing);
        EXPECT_EQ(got.ok, c.ok) << c.path;
        EXPECT_EQ(got.path, c.expected) << c.path;
    }
    // Relative paths resolve from the current folder and stay relative.
    Resolved relative{};
    {
        ScopedCurrentFolder inside(r);
        relative = Resolve("data/MAPS/level.ent", false);
    }
    EXPECT_TRUE(relative.ok);
    EXPECT_EQ(relative.path, "Data/Maps/Level.ENT");
    // A result that does not fit is refused.
    char small[8];
    EXPECT_FALSE(plat::ResolvePath((r + "/data/maps/level.ent").c_str(), small, sizeof small, false));
}

// A folder's listing, once read, follows every change made to the folder
// afterwards, by this process or any other, at once: each step below
// changes the folder behind the platform layer's back and resolves right
// after it, well inside the second in which a folder's change time could
// hide a change.
TEST(PlatFile, ListingsFollowChangesMadeAfterTheyWereRead)
{
    namespace fs = std::filesystem;
    TempFolder dir;
    const std::string r = dir.Path();
    fsfix::Write(r + "/Cache/A.bin", "a");
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<std::string, std::string>> found; // asked, resolved ("" for none)
    } steps[] = {
        {"first read", [] {}, {{"a.bin", "A.bin"}, {"b.bin", ""}}},
        {"created", [&] { fsfix::Write(r + "/Cache/B.BIN", "b"); }, {{"b.bin", "B.BIN"}, {"a.bin", "A.bin"}}},
        {"deleted", [&] { fs::remove(r + "/Cache/A.bin"); }, {{"a.bin", ""}, {"b.bin", "B.BIN"}}},
        {"renamed", [&] { fs::rename(r + "/Cache/B.BIN", r + "/Cache/C.Bin"); }, {{"b.bin", ""}, {"c.bin", "C.Bin"}}},
        {"a second case of one name", [&] { fsfix::Write(r + "/Cache/c.bin.tmp", "t"); fs::rename(r + "/Cache/c.bin.tmp", r + "/Cache/c.BIN"); },
         {{"C.BIN", "C.Bin"}, {"c.bIN", "C.Bin"}}},
        {"the first case gone", [&] { fs::remove(r + "/Cache/C.Bin"); }, {{"c.bin", "c.BIN"}}},
        {"the folder made again",
         [&] {
             fs::remove_all(r + "/Cache");
             fsfix::Write(r + "/Cache/D.bin", "d");
         },
         {{"c.bin", ""}, {"d.bin", "D.bin"}}},
    };
    for (const Step& step : steps) {
        step.change();
        for (const auto& [asked, expected] : step.found) {
            Resolved got = Resolve(r + "/cache/" + asked, false);
            EXPECT_EQ(got.ok, !expected.empty()) << step.what << ": " << asked;
            if (!expected.empty()) {
                EXPECT_EQ(got.path, r + "/Cache/" + expected) << step.what << ": " << asked;
            }
        }
    }
    // A folder filled with many files answers each of them.
    for (int i = 0; i < 300; ++i)
        fsfix::Write(r + "/Cache/File" + std::to_string(i) + ".PSO", "x");
    int resolved = 0;
    for (int i = 0; i < 300; ++i) {
        Resolved got = Resolve(r + "/cache/file" + std::to_string(i) + ".pso", false);
        resolved += got.ok && got.path == r + "/Cache/File" + std::to_string(i) + ".PSO";
    }
    EXPECT_EQ(resolved, 300);
}

TEST(PlatFile, AttributesAndSearches)
{
    TempFolder dir;
    fsfix::Write(dir / "file.txt", "12345");
    fsfix::Write(dir / ".hidden", "");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(plat::GetFileAttributes((dir / "missing").c_str()), plat::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(plat::GetFileAttributes((dir / "file.txt").c_str()), plat::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(plat::GetFileAttributes((dir / ".hidden").c_str()) & plat::FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_NE(plat::GetFileAttributes((dir / "sub").c_str()) & plat::FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_TRUE(plat::SetFileAttributes((dir / "file.txt").c_str(), plat::FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(plat::GetFileAttributes((dir / "file.txt").c_str()) & plat::FILE_ATTRIBUTE_READONLY, 0u);

    plat::FindData data;
    plat::FindHandle find = plat::FindFirstFile(dir.Path().c_str(), &data);
    ASSERT_NE(find, nullptr);
    std::vector<std::string> names;
    do {
        names.push_back(data.name);
        if (names.back() == "file.txt") {
            EXPECT_EQ(data.info.size, 5u);
        }
    } while (plat::FindNextFile(find, &data));
    plat::FindClose(find);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hidden", "file.txt", "sub"}));
    EXPECT_EQ(plat::FindFirstFile((dir / "missing").c_str(), &data), nullptr);

    // Names alone: the same entries, kinds and hidden names from the listing,
    // no sizes.
    find = plat::FindFirstFile(dir.Path().c_str(), &data, true);
    ASSERT_NE(find, nullptr);
    std::vector<std::string> listed;
    do {
        const uint32_t a = data.info.attributes;
        listed.push_back(std::string(data.name) + ":" + std::to_string(data.info.size) +
                         ((a & plat::FILE_ATTRIBUTE_DIRECTORY) ? "d" : "") +
                         ((a & plat::FILE_ATTRIBUTE_HIDDEN) ? "h" : ""));
    } while (plat::FindNextFile(find, &data));
    plat::FindClose(find);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"..:0d", ".:0d", ".hidden:0h", "file.txt:0", "sub:0d"}));

    EXPECT_FALSE(plat::CreateDirectory((dir / "sub").c_str()));
    EXPECT_EQ(plat::GetLastError(), EEXIST);
    EXPECT_EQ(plat::CreateFile((dir / "sub").c_str(), plat::FileAccess::Read), plat::INVALID_FILE_HANDLE);
}

TEST(PlatFile, AbsolutePathsOfExistingFiles)
{
    TempFolder dir;
    fsfix::Write(dir / "sub/file.txt", "x");
    std::string real = std::filesystem::canonical(dir / "sub/file.txt").string();
    char out[512];
    ASSERT_TRUE(plat::GetAbsolutePath((dir / "sub/../sub/./file.txt").c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), real);
    // Relative names resolve from the current folder.
    bool relative;
    {
        ScopedCurrentFolder inside(dir / "sub");
        relative = plat::GetAbsolutePath("file.txt", out, sizeof out);
    }
    EXPECT_TRUE(relative);
    EXPECT_EQ(std::string(out), real);
    // Missing files, empty names and results that do not fit answer false
    // with an empty text.
    char small[4] = "abc";
    EXPECT_FALSE(plat::GetAbsolutePath((dir / "missing").c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(plat::GetAbsolutePath("", out, sizeof out));
    EXPECT_FALSE(plat::GetAbsolutePath((dir / "sub/file.txt").c_str(), small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST(PlatFile, ReadWriteAccessNeedsAnExistingFile)
{
    TempFolder dir;
    fsfix::Write(dir / "data.bin", "abcdef");
    EXPECT_EQ(plat::CreateFile((dir / "missing.bin").c_str(), plat::FileAccess::ReadWrite),
              plat::INVALID_FILE_HANDLE);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.bin"));
    plat::FileHandle file = plat::CreateFile((dir / "data.bin").c_str(), plat::FileAccess::ReadWrite);
    ASSERT_NE(file, plat::INVALID_FILE_HANDLE);
    EXPECT_EQ(plat::WriteFileAt(file, "XY", 2, 2), 2);
    char buffer[8] = {};
    EXPECT_EQ(plat::ReadFileAt(file, buffer, sizeof buffer, 0), 6);
    EXPECT_EQ(std::string(buffer), "abXYef");
    plat::CloseFile(file);
}
