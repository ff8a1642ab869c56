// The strategic AI of an AI side: its three advisors made from the side's
// script classes with their player, a second creation refused, a missing
// class left out with its line, the registration with the AI manager when
// the carrier comes and after a load, and the record a save keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/instance_identity.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "support/shipped_carrier_rows.h"

namespace {

// The advisors of both sides, each with the variable its player goes into,
// and a class that stands for the side's script object.
std::string AdvisorScript(const std::string& leaveOut = "")
{
    std::string text = "class Side\n{\n    int number;\n}\n";
    for (const char* prefix : {"ZAR_", "VRN_"})
        for (const char* role : {"EmpireAdvisor", "MilitaryAdvisor", "ProductionAdvisor"}) {
            const std::string name = std::string(prefix) + role;
            if (name != leaveOut)
                text += "class " + name + "\n{\n    int weight;\n    Side MyPlayer;\n}\n";
        }
    return text;
}

std::vector<std::string> ClassesOf(const StrategicAI& ai)
{
    std::vector<std::string> names;
    for (const qlr::Instance* advisor : ai.GetAdvisors())
        names.emplace_back(advisor->GetClass() ? advisor->GetClass()->GetName() : "");
    return names;
}

size_t Lines(const LogCapture& log, const std::string& text)
{
    size_t n = 0;
    for (const std::string& line : log.lines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class StrategicAITest : public qlr_test::ScriptAPITest {
protected:
    void LoadAdvisors(const std::string& leaveOut = "")
    {
        ASSERT_TRUE(Load(AdvisorScript(leaveOut))) << "the advisors' script compiles";
        side = context->New("Side", true, nullptr);
        ASSERT_NE(side, nullptr);
        player->SetScriptObject(side);
    }
    // The side and its advisors go before the script context.
    void TearDown() override
    {
        owned.reset();
        ScriptAPITest::TearDown();
    }

    std::unique_ptr<VHPlayer> owned = std::make_unique<VHPlayer>(2, "Enemy");
    VHPlayer* player = owned.get();
    qlr::Instance* side = nullptr;
};

} // namespace

// Each side's three classes in the order empire, military, production, and
// every advisor reaches its player through "MyPlayer".
TEST_F(StrategicAITest, EachSideGetsItsThreeAdvisorsInOrderWithThePlayer)
{
    LoadAdvisors();
    struct Case {
        bool side;
        std::vector<std::string> classes;
    };
    const Case cases[] = {
        {false, {"ZAR_EmpireAdvisor", "ZAR_MilitaryAdvisor", "ZAR_ProductionAdvisor"}},
        {true, {"VRN_EmpireAdvisor", "VRN_MilitaryAdvisor", "VRN_ProductionAdvisor"}},
    };
    for (const Case& c : cases) {
        VHPlayer ai(2, "Enemy");
        ai.SetScriptObject(side);
        const StrategicAI* made = ai.CreateStrategicAIIn(c.side, context);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(ClassesOf(*made), c.classes) << "side " << c.side;
        EXPECT_FLOAT_EQ(made->GetTimeValue(), 300.0f);
        for (qlr::Instance* advisor : made->GetAdvisors()) {
            const qlr::IVariable* mine = advisor->GetIVariable("MyPlayer");
            ASSERT_NE(mine, nullptr);
            EXPECT_EQ(identity::InstanceSerialOf(static_cast<const qlr::Instance*>(mine->p)),
                      identity::InstanceSerialOf(side));
        }
    }
}

// A second creation logs its line and leaves the first one's three
// advisors; the script's form goes the same way.
TEST_F(StrategicAITest, ASecondCreationLeavesExactlyThreeAdvisors)
{
    LoadAdvisors();
    const StrategicAI* first = player->CreateStrategicAIIn(false, context);
    ASSERT_NE(first, nullptr);
    const unsigned serial = first->GetSerial();
    LogCapture log;
    const StrategicAI* second = player->CreateStrategicAIIn(true, context);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSerial(), serial);
    EXPECT_EQ(Lines(log, "!!! CreateStrategicAI() cannot be called twice"), 1u);
    EXPECT_EQ(ClassesOf(*second),
              (std::vector<std::string>{"ZAR_EmpireAdvisor", "ZAR_MilitaryAdvisor", "ZAR_ProductionAdvisor"}));
}

// A class the module lacks is left out with one line naming it; the other
// two advisors are made. Without a module every advisor is left out.
TEST_F(StrategicAITest, AMissingClassIsSkippedWithItsLine)
{
    LoadAdvisors("VRN_MilitaryAdvisor");
    LogCapture log;
    const StrategicAI* made = player->CreateStrategicAIIn(true, context);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ClassesOf(*made), (std::vector<std::string>{"VRN_EmpireAdvisor", "VRN_ProductionAdvisor"}));
    EXPECT_EQ(Lines(log, "!!! "), 1u);
    EXPECT_EQ(Lines(log, "\"VRN_MilitaryAdvisor\""), 1u);

    VHPlayer lone(3, "Lone");
    log.lines.clear();
    ASSERT_NE(lone.CreateStrategicAIIn(false, nullptr), nullptr);
    EXPECT_EQ(lone.GetStrategicAI()->GetAdvisorCount(), 0u);
    EXPECT_EQ(Lines(log, "!!! "), 3u);
}

// The AI manager learns of the strategic AI when the side's carrier enters
// the world and after a load, once however often, and forgets it when the
// side goes.
TEST_F(StrategicAITest, TheCarrierAndALoadRegisterItWithTheAIManager)
{
    LoadAdvisors();
    tideai::AIManager manager(nullptr);
    player->BuildAssemblies(ShippedCarrierRows());
    player->OnCarrierSpawned(nullptr);
    EXPECT_EQ(manager.GetStrategicAICount(), 0u) << "no strategic AI yet";

    const StrategicAI* made = player->CreateStrategicAIIn(false, context);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(manager.IsStrategicAIRegistered(made->GetSerial()));
    player->OnCarrierSpawned(nullptr);
    player->OnCarrierSpawned(nullptr);
    EXPECT_TRUE(manager.IsStrategicAIRegistered(made->GetSerial()));
    EXPECT_EQ(manager.GetStrategicAICount(), 1u);

    {
        VHPlayer loaded(2, "Enemy");
        loaded.BuildAssemblies(ShippedCarrierRows());
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { player->Write(out); }));
        bool read = false;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in); }));
        ASSERT_TRUE(read);
        ASSERT_NE(loaded.GetStrategicAI(), nullptr);
        EXPECT_FLOAT_EQ(loaded.GetStrategicAI()->GetTimeValue(), 300.0f);
        EXPECT_TRUE(manager.IsStrategicAIRegistered(loaded.GetStrategicAI()->GetSerial()));
        EXPECT_EQ(manager.GetStrategicAICount(), 2u);
    }
    EXPECT_EQ(manager.GetStrategicAICount(), 1u) << "the loaded side's went with it";
}
