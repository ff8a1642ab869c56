// The framework's languages: the list from the settings, the string file of
// each, the fallback to English when a file does not load, and when a change
// of language loads anything at all.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SettingsReads.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "support/log_capture.h"

using namespace qlr;

namespace {

class Languages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string text = "<config><misc currlanguage=\"Deutsch\"><language name=\"English\"/>"
                                 "<language name=\"Deutsch\"/><language name=\"\"/>"
                                 "<language name=\"Francais\"/></misc></config>";
        CBufferInputStream input(text.data(), static_cast<int>(text.size()));
        ASSERT_TRUE(doc.LoadFile(input));
        framework.OnChangeSettings(doc.RootElement());
        framework.SetStringLoader([this](const char* file, const char* language) {
            loads.push_back(std::string(language) + ":" + file);
            return present.count(file) ? 12 : 0;
        });
    }

    TiXmlDocument doc;
    Framework framework{nullptr};
    std::vector<std::string> loads;
    std::set<std::string> present{"scripts/strings_English.xml", "scripts/strings_Deutsch.xml"};
};

} // namespace

TEST_F(Languages, TheListAndItsNames)
{
    ASSERT_EQ(framework.GetLanguageCount(), 3);
    EXPECT_EQ(framework.m_misc.selectedLanguage, 1);
    EXPECT_STREQ(framework.GetLanguageName(2), "Francais");
    EXPECT_STREQ(framework.GetLanguageName(3), "English");
    EXPECT_STREQ(framework.GetLanguageName(-1), "English");
    EXPECT_EQ(GetLanguageFile("Deutsch"), "scripts/strings_Deutsch.xml");
}

TEST_F(Languages, ChangingLoadsOnlyWhatIsNewOrForced)
{
    EXPECT_TRUE(framework.SetLanguage(1, false));
    EXPECT_EQ(framework.m_misc.loadedLanguage, 1);
    EXPECT_EQ(loads, std::vector<std::string>{"Deutsch:scripts/strings_Deutsch.xml"});
    // The loaded language again: nothing, unless forced.
    EXPECT_FALSE(framework.SetLanguage(1, false));
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(framework.SetLanguage(1, true));
    EXPECT_EQ(loads.size(), 2u);
    // A settings change keeps what is loaded.
    framework.OnChangeSettings(doc.RootElement());
    EXPECT_EQ(framework.m_misc.loadedLanguage, 1);
    // An index outside the list loads English.
    loads.clear();
    EXPECT_TRUE(framework.SetLanguage(9, false));
    EXPECT_EQ(loads, std::vector<std::string>{"English:scripts/strings_English.xml"});
    EXPECT_EQ(framework.m_misc.loadedLanguage, 0);
}

TEST_F(Languages, AFileThatDoesNotLoadFallsBackToEnglish)
{
    LogCapture log;
    EXPECT_FALSE(framework.SetLanguage(2, false));
    EXPECT_EQ(loads, (std::vector<std::string>{"Francais:scripts/strings_Francais.xml",
                                               "English:scripts/strings_English.xml"}));
    EXPECT_EQ(framework.m_misc.selectedLanguage, 2);
    EXPECT_EQ(framework.m_misc.loadedLanguage, -1);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("Cannot load localized file scripts/strings_Francais.xml, using default one "
                                    "(English)"),
              std::string::npos);
    // Without a string table no language loads.
    framework.SetStringLoader(nullptr);
    EXPECT_FALSE(framework.SetLanguage(0, true));
}
