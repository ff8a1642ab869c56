#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/qlr_memoryallocator.h"
#include "files/qlr_stringtable.h"
#include "files/qlr_xml.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

const std::string kFixture = std::string(QLR_TEST_DATA_DIR) + "/files/strings_two_languages.xml";

std::u16string Text(const wchar* text)
{
    return text ? std::u16string(text) : u"<null>";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file in the folder with the content; answers its path.
std::string TempCopy(const TempFolder& folder, const std::string& content)
{
    std::string path = folder.File("strings.xml");
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

struct TableRef {
    explicit TableRef(bool compact) : table(static_cast<StringTableImpl*>(CreateStringTable(compact))) {}
    ~TableRef() { ReleaseRef(table); }
    StringTableImpl* operator->() { return table; }
    StringTableImpl* table;
};

void AddGameProperties(StringTableImpl* table)
{
    table->AddProperty(BaseVariableDef(DVT_STRING, "sound", nullptr, "editbox", nullptr, "Sound shader", nullptr));
    table->AddProperty(
        BaseVariableDef(DVT_STRING, "lipsyncFile", nullptr, "editbox", nullptr, "Lipsync file", nullptr));
    table->AddProperty(BaseVariableDef(DVT_INT, "count", nullptr, nullptr, nullptr, nullptr, nullptr));
    table->AddProperty(BaseVariableDef(DVT_FLOAT, "ratio", nullptr, nullptr, nullptr, nullptr, nullptr));
    table->AddProperty(BaseVariableDef(DVT_BOOL, "visible", nullptr, nullptr, nullptr, nullptr, nullptr));
}

class StringTables : public ::testing::TestWithParam<bool> {};

TEST_P(StringTables, LoadsTwoLanguagesWithFallbackToOriginal)
{
    TableRef table(GetParam());
    AddGameProperties(table.table);
    EXPECT_EQ(table->Load(kFixture.c_str(), "english"), 4);
    EXPECT_STREQ(table->GetProjectName(), "Tide");
    EXPECT_EQ(Text(table->GetText("MENU_START")), u"Start game");
    EXPECT_EQ(Text(table->GetText("menu_start")), u"Start game"); // listed twice: the first text stays
    EXPECT_EQ(Text(table->GetText("only_original")), u"  two\n lines  ");
    EXPECT_EQ(table->FindString("No_Text"), -1);
    EXPECT_EQ(table->FindString("Lost"), -1);
    EXPECT_EQ(Text(table->GetText("cafe")), u"Caf\u00E9 \u20AC");
    CStr key;
    table->GetString(table->FindString("Menu_Start"), &key, nullptr);
    EXPECT_STREQ(key.cstr(), "menu_start");

    // root -> Menu (-> Sub), Hud
    CStr name;
    ASSERT_EQ(table->GetContainerFirstChild(0), 1);
    table->GetContainerName(&name, 1);
    EXPECT_STREQ(name.cstr(), "Menu");
    EXPECT_EQ(table->GetContainerFirstChild(1), 2);
    EXPECT_EQ(table->GetContainerNextSibling(1), 3);
    EXPECT_EQ(table->GetContainerParent(2), 1);
    EXPECT_EQ(table->GetContainerNumStrings(1), 3); // Menu_Start, Only_Original, Menu_Start again
    table->GetContainerStringKey(&key, 1, 2);
    EXPECT_STREQ(key.cstr(), "menu_start");
    EXPECT_EQ(table->FindContainerOfString(table->FindString("cafe")), 2);

    int start = table->FindString("Menu_Start");
    EXPECT_STREQ(table->GetPropertyText(start, table->FindProperty("sound")), "menu_start.snd");
    EXPECT_EQ(table->GetPropertyText(start, table->FindProperty("lipsyncFile")), nullptr);
    EXPECT_EQ(table->FindProperty("unknown"), -1);
    // Non-string properties are not read as texts.
    int ammo = table->FindString("hud_ammo");
    EXPECT_EQ(table->GetPropertyText(ammo, table->FindProperty("count")), nullptr);

    EXPECT_EQ(table->Load(kFixture.c_str(), "German"), 3); // Hud_Ammo has neither
    EXPECT_EQ(Text(table->GetText("Menu_Start")), u"Spiel starten");
    EXPECT_EQ(Text(table->GetText("Hud_Ammo")), u"<null>"); // no German and no Original
    EXPECT_EQ(table->Load("/nonexistent/strings.xml", "English"), 0);
    EXPECT_EQ(table->GetNumStrings(), 0);
}

// Keys with well-spread hashes.
std::string SpreadKey(int i)
{
    char key[32];
    std::snprintf(key, sizeof key, "K%08X_%d", static_cast<uint>(i) * 2654435761u, i);
    return key;
}

TEST_P(StringTables, KeysFoundThroughTheHashTreeUpToTheLimit)
{
    TableRef table(GetParam());
    for (int i = 0; i < StringTable::MAX_STRINGS; ++i)
        ASSERT_EQ(table->InsertString(SpreadKey(i).c_str(), u"t", nullptr), i);
    EXPECT_EQ(table->InsertString("OneTooMany", u"t", nullptr), -1);
    std::string lower = SpreadKey(17);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(table->InsertString(lower.c_str(), u"other", nullptr), 17);
    EXPECT_EQ(Text(table->GetText(lower.c_str())), u"t");
    for (int i = 0; i < StringTable::MAX_STRINGS; i += 997)
        EXPECT_EQ(table->FindString(SpreadKey(i).c_str()), i);
    EXPECT_EQ(table->FindString(SpreadKey(StringTable::MAX_STRINGS).c_str()), -1);
}

// Keys whose hashes come in order, and keys that all share one hash ("aa"
// and "b<" hash alike, and so does every key made of such pairs): the tree
// stays shallow either way, and every key is found.
TEST_P(StringTables, OrderedAndCollidingHashesKeepTheTreeShallow)
{
    TableRef table(GetParam());
    std::vector<std::string> keys;
    for (int i = 0; keys.size() < 60000; ++i)
        keys.push_back("k" + std::to_string(i));
    for (int bits = 0; bits < 4095; ++bits) {
        std::string key;
        for (int b = 0; b < 12; ++b)
            key += bits & (1 << b) ? "b<" : "AA";
        keys.push_back(key);
    }
    ASSERT_EQ(StringTable::KeyHash(keys[60000].c_str()), StringTable::KeyHash(keys.back().c_str()));
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(table->InsertString(keys[i].c_str(), u"t", nullptr), static_cast<int>(i));
    // A balanced tree of n nodes is at most 1.44 log2(n + 2) high.
    EXPECT_LE(table->GetTreeHeight(), 24);
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(table->FindString(keys[i].c_str()), static_cast<int>(i)) << keys[i];
    EXPECT_EQ(table->FindString("k60000"), -1);
    std::string absent;
    for (int b = 0; b < 12; ++b)
        absent += "b<";
    EXPECT_EQ(StringTable::KeyHash(absent.c_str()), StringTable::KeyHash(keys.back().c_str()));
    EXPECT_EQ(table->FindString(absent.c_str()), -1);
    EXPECT_EQ(table->FindString("b<aaaaaaaaaaaaaaaaaaaaaa"), 60001); // found without regard to case
    EXPECT_EQ(table->InsertString("K59999", u"other", nullptr), 59999);

    table->Clear();
    EXPECT_EQ(table->GetTreeHeight(), 0);
    EXPECT_EQ(table->FindString("k1"), -1);
    EXPECT_EQ(table->InsertString("k1", u"t", nullptr), 0);
    EXPECT_EQ(table->FindString("K1"), 0);
}

INSTANTIATE_TEST_SUITE_P(CompactAndEditable, StringTables, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Compact" : "Editable"; });

TEST(StringTable, KeyHashFoldsCase)
{
    EXPECT_EQ(StringTable::KeyHash("Ab"), StringTable::KeyHash("aB"));
    EXPECT_EQ(StringTable::KeyHash("ab"), static_cast<uint>('a' * 37 + 'b'));
    EXPECT_EQ(StringTable::KeyHash("\xE9"), static_cast<uint>(-23));
}

TEST(StringTable, PropertyValuesOfEveryType)
{
    TableRef table(false);
    AddGameProperties(table.table);
    int s = table->InsertString("k", u"v", u"note");
    int count = table->FindProperty("count");
    int sound = table->FindProperty("sound");
    table->SetPropertyValue(s, count, new (SmallBlockNew(sizeof(int), nullptr, 0)) int(3));
    table->SetPropertyValue(s, count, new (SmallBlockNew(sizeof(int), nullptr, 0)) int(4)); // replaces
    table->SetPropertyText(s, sound, "a.snd");
    table->SetPropertyText(s, sound, "b.snd");
    EXPECT_STREQ(table->GetPropertyText(s, sound), "b.snd");
    EXPECT_EQ(table->GetPropertyDef("sound")->m_iIndex, sound);
    EXPECT_STREQ(table->GetPropertyDef(sound)->m_Label, "Sound shader");
    EXPECT_EQ(Text(table->GetStringComment(s)), u"note");
    table->ClearAll();
    EXPECT_EQ(table->GetNumProperties(), 0);
    EXPECT_EQ(table->GetNumStrings(), 0);
}

TEST(StringTable, CompactTableDoesNotEdit)
{
    TableRef table(true);
    table->AddContainer("root", -1);
    EXPECT_EQ(table->AddString(0, "k", u"v", nullptr), -1);
    int s = table->InsertString("k", u"v", u"ignored");
    EXPECT_FALSE(table->ModifyText(s, u"w"));
    EXPECT_FALSE(table->ModifyTextByKey("k", u"w"));
    EXPECT_EQ(table->GetStringComment(s), nullptr);
    EXPECT_FALSE(table->ModifyComment(s, u"c"));
    TempFolder folder;
    std::string path = TempCopy(folder, "");
    table->Save(path.c_str(), "English");
    EXPECT_EQ(ReadFile(path), "");
}

TEST(StringTable, SavingAddsALanguageAndKeepsTheOthers)
{
    TempFolder folder;
    std::string path = TempCopy(folder, ReadFile(kFixture));
    {
        TableRef table(false);
        AddGameProperties(table.table);
        ASSERT_EQ(table->Load(path.c_str(), "English"), 4);
        EXPECT_TRUE(table->ModifyTextByKey("Menu_Start", u"Commencer"));
        table->ModifyComment(table->FindString("cafe"), u"drink");
        table->SetPropertyText(table->FindString("Menu_Start"), table->FindProperty("sound"), "");
        table->SetPropertyText(table->FindString("cafe"), table->FindProperty("lipsyncFile"), "cafe.lip");
        int hud = table->GetContainerNextSibling(1);
        int sub = table->AddContainer("New", hud);
        table->AddString(sub, "Fresh", u"Neu \u00FC", nullptr);
        table->Save(path.c_str(), "French");
    }
    TableRef french(false);
    AddGameProperties(french.table);
    ASSERT_EQ(french->Load(path.c_str(), "French"), 6);
    EXPECT_EQ(Text(french->GetText("menu_start")), u"Commencer");
    EXPECT_EQ(Text(french->GetText("Cafe")), u"Caf\u00E9 \u20AC");
    EXPECT_EQ(Text(french->GetText("fresh")), u"Neu \u00FC");
    EXPECT_EQ(Text(french->GetText("No_Text")), u"Rien"); // not held by the table, kept in the file
    EXPECT_EQ(Text(french->GetStringComment(french->FindString("cafe"))), u"drink");
    EXPECT_EQ(Text(french->GetStringComment(french->FindString("menu_start"))), u"Shown on the title screen");
    EXPECT_EQ(french->GetPropertyText(french->FindString("menu_start"), french->FindProperty("sound")), nullptr);
    EXPECT_STREQ(french->GetPropertyText(french->FindString("cafe"), french->FindProperty("lipsyncFile")),
                 "cafe.lip");

    TableRef german(true);
    ASSERT_GT(german->Load(path.c_str(), "German"), 0);
    EXPECT_EQ(Text(german->GetText("menu_start")), u"Spiel starten");
    TableRef original(true);
    original->Load(path.c_str(), "Original");
    EXPECT_EQ(Text(original->GetText("menu_start")), u"Start");
    // Other languages' texts keep their white space through the save.
    EXPECT_EQ(Text(original->GetText("only_original")), u"  two\n lines  ");
    // The package without a name is still in the file.
    EXPECT_NE(ReadFile(path).find("skipped with its package"), std::string::npos);
}

TEST(StringTable, SavingCreatesANewFile)
{
    TempFolder folder;
    std::string path = folder.File("new.xml");
    {
        TableRef table(false);
        int root = table->AddContainer("root", -1);
        int package = table->AddContainer("Menu", root);
        table->AddString(package, "Hello", u"Hallo", nullptr);
        table->Save(path.c_str(), "German");
    }
    std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u) << text;
    TableRef table(true);
    EXPECT_EQ(table->Load(path.c_str(), "german"), 1);
    EXPECT_EQ(Text(table->GetText("hello")), u"Hallo");
}

TEST(StringTable, SavingOverAFileThatDoesNotParseIsRefused)
{
    const std::string broken =
        "<?xml version=\"1.0\"?>\n<Project name=\"x\"><Package name=\"a\"><Key ID=\"k\"><English>t";
    TempFolder folder;
    std::string path = TempCopy(folder, broken);
    TableRef table(false);
    EXPECT_EQ(table->Load(path.c_str(), "English"), 0);
    int root = table->AddContainer("root", -1);
    table->AddString(table->AddContainer("a", root), "k2", u"v", nullptr);
    table->Save(path.c_str(), "English");
    EXPECT_EQ(ReadFile(path), broken);
}

} // namespace
