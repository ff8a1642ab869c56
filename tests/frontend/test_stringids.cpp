// The English table of the data root holds every text the game names: each
// "#id" in a string of the game's code or in a value of its layouts is a
// key of scripts/strings_English.xml. An id that ends in "_" is the start
// of ids the code completes as it runs (a language's name after
// "langname_"): the table holds at least one key that begins with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "files/qlr_stringtable.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes a text identifier runs over, as the widget manager reads one.
bool IsIdByte(unsigned char c)
{
    return c == '-' || (c >= '0' && c <= '9') || (c >= '@' && c <= 'Z') || (c >= '_' && c <= 'z');
}

// Every "#id" of the text, with the file it came from.
void CollectIds(const std::string& text, const std::string& file, std::map<std::string, std::string>& ids)
{
    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && IsIdByte(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > at + 1)
            ids.emplace(text.substr(at + 1, end - at - 1), file);
    }
}

// The contents of the string literals of a C++ source, one a line; comments
// and character literals are passed over.
std::string StringLiterals(const std::string& source)
{
    std::string literals;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            if (i != std::string::npos)
                ++i;
        } else if (source[i] == '\'' || source[i] == '"') {
            const char quote = source[i];
            std::string text;
            for (++i; i < source.size() && source[i] != quote; ++i) {
                if (source[i] == '\\')
                    ++i;
                else
                    text += source[i];
            }
            if (quote == '"')
                literals += text + '\n';
        }
        if (i == std::string::npos)
            break;
    }
    return literals;
}

class StringIds : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = qlr::CreateFileSystem((folder / "profile").c_str(), false);
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(files)->Add(TIDEGAME_DATA_DIR, 0, "data", 0));
        table = qlr::CreateStringTable(true);
        ASSERT_NE(table, nullptr);
        ASSERT_GT(table->Load("scripts/strings_English.xml", "English"), 0);
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        delete files;
    }

    TempFolder folder;
    qlr::FileSystem* files = nullptr;
    qlr::StringTable* table = nullptr;
};

TEST_F(StringIds, TheEnglishTableHoldsEveryIdOfTheCodeAndTheLayouts)
{
    std::map<std::string, std::string> ids;
    for (const auto& entry : fs::recursive_directory_iterator(TIDEGAME_SOURCE_DIR)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".cpp" || path.extension() == ".h")
            CollectIds(StringLiterals(ReadFile(path)), path.filename().string(), ids);
    }
    const size_t fromCode = ids.size();
    for (const auto& entry : fs::directory_iterator(fs::path(TIDEGAME_DATA_DIR) / "gui/layouts"))
        if (entry.path().extension() == ".layout")
            CollectIds(ReadFile(entry.path()), entry.path().filename().string(), ids);
    // The walk finds the ids both kinds of file name.
    ASSERT_GT(fromCode, 50u);
    ASSERT_GT(ids.size(), fromCode + 100);
    std::set<std::string> keys;
    for (int i = 0; i < table->GetNumStrings(); ++i) {
        qlr::CStr key;
        table->GetString(i, &key, nullptr);
        keys.insert(key.cstr());
    }
    for (const auto& [id, file] : ids) {
        if (id.back() == '_') {
            const auto next = keys.lower_bound(id);
            EXPECT_TRUE(next != keys.end() && next->compare(0, id.size(), id) == 0)
                << "no key begins with " << id << " (" << file << ")";
            continue;
        }
        EXPECT_NE(table->GetText(id.c_str()), nullptr) << id << " (" << file << ")";
    }
}

} // namespace
