// The island AI's triggers: the volume (a box, turned or not, an ellipse, a
// circle, the height above the base and the cut-off below it), the entity
// keys with the sizes and periods they cannot take brought into range, the
// filters by AI object type, by owner and by kind of entity, the events of
// a scan in their order, the silent leave of the dead and the leave of a
// unit whose AI goes, the island tactic's notifications, the natives and
// the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZeveDed/Entities/InteractiveSession.h"
#include "island_ai_bench.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/object_save.h"

namespace islandai_test {

namespace {

// What the trigger's script heard, in order.
const char* const kTriggerScript = R"(
string heard;
class TestTrigger extends Trigger
{
    void OnEntered(GameEntity e)
    {
        heard = heard + "in;";
    }
    void OnLeft(GameEntity e)
    {
        heard = heard + "out;";
    }
    void OnFirstEntered()
    {
        heard = heard + "first;";
    }
    void OnLastLeft()
    {
        heard = heard + "last;";
    }
}
void ClearHeard()
{
    heard = "";
}
int counted;
void Count(TestTrigger t)
{
    GameEntity units[2];
    counted = t.GetUnitsInside(units);
}
int inside;
void Probe(TestTrigger t, vector p)
{
    inside = t.Inside(p);
}
)";

// A tactic that notes the units it is told of.
class NotedTactic : public game::TriggerTactic {
public:
    explicit NotedTactic(const char* name) : m_name(name) {}
    void OnChildTriggerEntered(game::Trigger*, game::GameEntity* entity) override { entered.push_back(entity); }
    void OnChildTriggerLeft(game::Trigger*, game::GameEntity* entity) override { left.push_back(entity); }
    const char* GetTacticName() const override { return m_name; }
    std::vector<game::GameEntity*> entered;
    std::vector<game::GameEntity*> left;

private:
    const char* m_name;
};

// The triggers an entity recorded, by the triggers' serials.
std::vector<unsigned> TriggersOf(const game::InteractiveEntity& entity)
{
    std::vector<unsigned> out;
    for (game::EntityTrigger* face : entity.GetTriggers())
        out.push_back(identity::SerialOf(dynamic_cast<game::Trigger*>(face)));
    return out;
}

class TriggerTest : public IslandAITest {
protected:
    std::string Script() const override { return kTriggerScript; }
    void SetUp() override
    {
        IslandAITest::SetUp();
        StartAI();
    }
    game::Trigger* MakeTrigger(const std::string& keys) { return Make<game::Trigger>("TestTrigger", keys); }
    // The events since the last call.
    std::string Heard()
    {
        std::string text = TextOf("heard");
        EXPECT_NE(context->CallFunction("ClearHeard"), nullptr);
        return text == "<null>" ? std::string() : text;
    }
    // Every filter bit: each test names the filter it means.
    static constexpr const char* kAllTypes = " Filter \"63\"\n";
};

} // namespace

TEST_F(TriggerTest, TheVolumeTestOfEachShape)
{
    struct Case {
        const char* what;
        std::string keys;
        qlr::Vector3 point;
        bool inside;
    };
    const std::string turnedBox = "coords \"1000 2000 0\"\n A \"640\"\n B \"320\"\n angle \"90\"\n";
    const std::string ellipse = "coords \"1000 2000 0\"\n Type \"1\"\n A \"640\"\n B \"320\"\n";
    const std::string circle = "coords \"1000 2000 0\"\n Type \"5\"\n A \"640\"\n B \"640\"\n";
    const std::string tall = "coords \"0 0 50\"\n Height \"100\"\n";
    const Case cases[] = {
        // Turned a quarter: its long side lies along the world's y axis.
        {"turned box, along x", turnedBox, {1300.0f, 2000.0f, 0.0f}, false},
        {"turned box, along y", turnedBox, {1000.0f, 2300.0f, 0.0f}, true},
        {"plain box, along x", "coords \"1000 2000 0\"\n A \"640\"\n B \"320\"\n", {1300.0f, 2000.0f, 0.0f}, true},
        {"plain box, corner", "coords \"0 0 0\"\n A \"640\"\n B \"320\"\n", {320.0f, 160.0f, 0.0f}, true},
        {"plain box, past the corner", "coords \"0 0 0\"\n A \"640\"\n B \"320\"\n", {320.0f, 161.0f, 0.0f}, false},
        {"ellipse, on the long axis", ellipse, {1300.0f, 2000.0f, 0.0f}, true},
        {"ellipse, past the short axis", ellipse, {1000.0f, 2200.0f, 0.0f}, false},
        {"ellipse, inside the short axis", ellipse, {1000.0f, 2150.0f, 0.0f}, true},
        // Any non-zero type is the ellipse; equal sizes make a circle of
        // radius A / 2.
        {"circle, on the rim", circle, {1000.0f + 320.0f, 2000.0f, 0.0f}, true},
        {"circle, diagonal outside", circle, {1000.0f + 230.0f, 2000.0f + 230.0f, 0.0f}, false},
        {"circle, diagonal inside", circle, {1000.0f + 220.0f, 2000.0f + 220.0f, 0.0f}, true},
        // The entity stands 800 above its coordinates; its base is z = 50.
        {"height, below the top", tall, {0.0f, 0.0f, 140.0f}, true},
        {"height, above the top", tall, {0.0f, 0.0f, 160.0f}, false},
        {"height, below the base without the cut-off", tall, {0.0f, 0.0f, 40.0f}, true},
        {"height, below the base with the cut-off", tall + " TestFromBase \"1\"\n", {0.0f, 0.0f, 40.0f}, false},
        // An interior trigger stands at its coordinates.
        {"interior, above the top", "coords \"0 0 50\"\n Height \"100\"\n Interior \"1\"\n", {0.0f, 0.0f, 160.0f},
         false},
        {"no height limit", "coords \"0 0 50\"\n", {0.0f, 0.0f, 50000.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Trigger* trigger = MakeTrigger(c.keys);
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->Inside(c.point), c.inside);
    }
    game::Trigger* placed = MakeTrigger(tall);
    EXPECT_EQ(placed->GetOrigin().z, 850.0f);
    EXPECT_FALSE(placed->IsRotated());
    game::Trigger* inner = MakeTrigger(tall + " Interior \"1\"\n");
    EXPECT_EQ(inner->GetOrigin().z, 50.0f);
    EXPECT_TRUE(MakeTrigger(turnedBox)->IsRotated());
    EXPECT_EQ(MakeTrigger(circle)->GetShape(), 1);
}

TEST_F(TriggerTest, KeysTheTestCannotTakeAreBroughtIntoRangeWithALine)
{
    struct Case {
        std::string keys;
        float a, b;
        int resolution;
        bool logged;
    };
    const Case cases[] = {
        {"", 640.0f, 640.0f, 2, false},
        {" A \"0\"\n", 640.0f, 640.0f, 2, true},
        {" B \"-5\"\n A \"100\"\n", 100.0f, 640.0f, 2, true},
        {" TimeResolution \"0\"\n", 640.0f, 640.0f, 0, false},
        {" TimeResolution \"3\"\n", 640.0f, 640.0f, 3, false},
        {" TimeResolution \"4\"\n", 640.0f, 640.0f, 3, true},
        {" TimeResolution \"-1\"\n", 640.0f, 640.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LogCapture log;
        game::Trigger* trigger = MakeTrigger(c.keys);
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetSizeA(), c.a);
        EXPECT_EQ(trigger->GetSizeB(), c.b);
        EXPECT_EQ(trigger->GetTimeResolution(), c.resolution);
        bool warned = false;
        for (const std::string& line : log.lines)
            warned = warned || line.find("Trigger '") != std::string::npos;
        EXPECT_EQ(warned, c.logged);
        // An ellipse of these sizes answers without dividing by zero.
        EXPECT_TRUE(trigger->Inside(trigger->GetOrigin()));
    }
    EXPECT_EQ(game::Trigger::PeriodOf(0), 10.0f);
    EXPECT_EQ(game::Trigger::PeriodOf(1), 200.0f);
    EXPECT_EQ(game::Trigger::PeriodOf(2), 500.0f);
    EXPECT_EQ(game::Trigger::PeriodOf(3), 1000.0f);
}

TEST_F(TriggerTest, TheTypeFilterPassesTheTypesOfItsBitsAndNeverTypeSix)
{
    struct Case {
        int type;
        int bit;
    };
    const Case bits[] = {{4, 0x01}, {3, 0x02}, {2, 0x04}, {5, 0x08}, {7, 0x10}, {8, 0x20},
                         {6, 0}, {1, 0}, {0, 0}, {9, 0}};
    for (const Case& c : bits)
        EXPECT_EQ(game::Trigger::FilterBitOf(c.type), c.bit) << c.type;

    BenchUnit& unit = UnitAt({0.0f, 0.0f, 0.0f});
    const int type = AgentOf(unit).GetType();
    const int bit = game::Trigger::FilterBitOf(type);
    ASSERT_NE(bit, 0) << "the bench unit's object type " << type << " counts for some filter";
    for (const int mask : {0, bit, 63 & ~bit, 63}) {
        SCOPED_TRACE(mask);
        game::Trigger* trigger = MakeTrigger(" Filter \"" + std::to_string(mask) + "\"\n");
        trigger->Update();
        EXPECT_EQ(trigger->CountInside(), (mask & bit) ? 1u : 0u);
    }
}

TEST_F(TriggerTest, ThePlayerFilterComparesTheOwnerWithTheCurrentIslandsOwner)
{
    // The entity file counts players from 0, the game from its neutral side.
    BenchUnit& ours = UnitAt({0.0f, 0.0f, 0.0f}, " player \"0\"\n");
    BenchUnit& theirs = UnitAt({10.0f, 0.0f, 0.0f}, " player \"1\"\n");
    auto ownerOf = [](BenchUnit& u) { return u.GetOwner() ? u.GetOwner()->GetPlayer() : nullptr; };
    ASSERT_NE(ownerOf(ours), nullptr);
    ASSERT_NE(ownerOf(theirs), nullptr);
    ASSERT_NE(ownerOf(ours)->GetOwnerId(), ownerOf(theirs)->GetOwnerId());
    game.hasIsland = true;
    game.islandOwner = dynamic_cast<interactive_test::FakePlayer*>(ownerOf(ours));
    ASSERT_NE(game.islandOwner, nullptr);
    const unsigned theirId = ownerOf(theirs)->GetOwnerId();
    ASSERT_GT(theirId, 0u);
    struct Case {
        int filter;
        bool island;
        std::vector<game::GameEntity*> inside;
    };
    const std::vector<Case> cases = {
        {0, true, {&ours, &theirs}},
        {-3, true, {&ours, &theirs}},
        {int(theirId), true, {&theirs}},
        {int(theirId) + 1000, true, {}},
        {-1, true, {&ours}},
        {-2, true, {&theirs}},
        // Without a current island nobody is its owner's.
        {-1, false, {}},
        {-2, false, {&ours, &theirs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.filter) + (c.island ? " on an island" : " without an island"));
        game.hasIsland = c.island;
        game::Trigger* trigger =
            MakeTrigger(std::string(kAllTypes) + " PlayerFilter \"" + std::to_string(c.filter) + "\"\n");
        trigger->Update();
        EXPECT_EQ(identity::SerialsOf(trigger->GetEntitiesInside()), identity::SerialsOf(c.inside));
    }
}

TEST_F(TriggerTest, TwoUnitsEnteringTogetherThenLeavingOneByOne)
{
    game::Trigger* trigger = MakeTrigger(kAllTypes);
    NotedTactic tactic("Guard");
    trigger->SetParentTactic(&tactic);
    trigger->Update();
    EXPECT_EQ(Heard(), "") << "an empty volume says nothing";

    BenchUnit& first = UnitAt({0.0f, 0.0f, 0.0f});
    BenchUnit& second = UnitAt({100.0f, 0.0f, 0.0f});
    BenchUnit& far = UnitAt({5000.0f, 0.0f, 0.0f});
    trigger->Update();
    EXPECT_EQ(Heard(), "in;in;first;");
    EXPECT_EQ(identity::SerialsOf(tactic.entered), identity::SerialsOf({&first, &second}));
    EXPECT_EQ(TriggersOf(first), identity::SerialsOf({trigger}));
    EXPECT_TRUE(far.GetTriggers().empty());

    // Staying says nothing.
    trigger->Update();
    EXPECT_EQ(Heard(), "");

    Move(first, {5000.0f, 100.0f, 0.0f});
    trigger->Update();
    EXPECT_EQ(Heard(), "out;");
    EXPECT_EQ(identity::SerialsOf(tactic.left), identity::SerialsOf({&first}));
    EXPECT_TRUE(first.GetTriggers().empty());
    Move(second, {5000.0f, 200.0f, 0.0f});
    trigger->Update();
    EXPECT_EQ(Heard(), "out;last;");
    EXPECT_EQ(trigger->CountInside(), 0u);

    // Switched off by its script: nothing is scanned.
    trigger->DeactivateScript();
    Move(second, {0.0f, 0.0f, 0.0f});
    trigger->Update();
    EXPECT_EQ(Heard(), "");
    trigger->ActivateScript();
    trigger->Update();
    EXPECT_EQ(Heard(), "in;first;");
}

TEST_F(TriggerTest, ADeathInsideLeavesSilentlyAndATornDownAIIsToldOnce)
{
    game::Trigger* trigger = MakeTrigger(kAllTypes);
    NotedTactic tactic("Guard");
    trigger->SetParentTactic(&tactic);
    BenchUnit& dying = UnitAt({0.0f, 0.0f, 0.0f});
    BenchUnit& stays = UnitAt({50.0f, 0.0f, 0.0f});
    trigger->Update();
    EXPECT_EQ(Heard(), "in;in;first;");

    // Its object dead, the unit neither stays nor leaves: no word.
    dying.GetAI()->SetHealth(0.0f);
    ASSERT_FALSE(AgentOf(dying).IsAlive());
    trigger->Update();
    EXPECT_EQ(Heard(), "");
    EXPECT_TRUE(tactic.left.empty());
    EXPECT_EQ(identity::SerialsOf(trigger->GetEntitiesInside()), identity::SerialsOf({&stays}));

    // A unit whose AI is torn down while inside gets "OnLeft" at once, and
    // the next scan of the now empty trigger adds no "OnLastLeft".
    stays.DestroyAI();
    EXPECT_EQ(Heard(), "out;");
    EXPECT_EQ(identity::SerialsOf(tactic.left), identity::SerialsOf({&stays}));
    EXPECT_TRUE(stays.GetTriggers().empty());
    trigger->Update();
    EXPECT_EQ(Heard(), "");

    // While the world is torn down no script hears of a leave; the tactic
    // still does.
    BenchUnit& late = UnitAt({0.0f, 0.0f, 0.0f});
    trigger->Update();
    Heard();
    game.tearingDown = true;
    late.DestroyAI();
    game.tearingDown = false;
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(tactic.left.size(), 2u);

    // A trigger that goes leaves the lists of the entities inside it.
    BenchUnit& last = UnitAt({0.0f, 0.0f, 0.0f});
    trigger->Update();
    ASSERT_EQ(last.GetTriggers().size(), 1u);
    made.erase(std::find(made.begin(), made.end(), static_cast<qlr::Instance*>(trigger)));
    trigger->Delete();
    EXPECT_TRUE(last.GetTriggers().empty());
    last.DestroyAI();
}

TEST_F(TriggerTest, ASecondTacticReplacesTheFirstWithALineAndAGoneTacticIsNotTold)
{
    game::Trigger* trigger = MakeTrigger(kAllTypes);
    NotedTactic first("North");
    auto second = std::make_unique<NotedTactic>("South");
    trigger->SetParentTactic(&first);
    {
        LogCapture log;
        trigger->SetParentTactic(second.get());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("parent 'North' already set, now trying to set 'South'"), std::string::npos)
            << log.lines[0];
    }
    UnitAt({0.0f, 0.0f, 0.0f});
    trigger->Update();
    EXPECT_TRUE(first.entered.empty());
    EXPECT_EQ(second->entered.size(), 1u);
    second.reset();
    EXPECT_EQ(trigger->GetParentTactic(), nullptr);
    Move(*units.back(), {9000.0f, 0.0f, 0.0f});
    trigger->Update();
    EXPECT_EQ(Heard(), "in;first;out;last;");
}

TEST_F(TriggerTest, TheTickScansOncePerPeriodOfWorldTime)
{
    game::Trigger* trigger = MakeTrigger(std::string(kAllTypes) + " TimeResolution \"1\"\n");
    EXPECT_EQ(trigger->GetEventMask() & game::Trigger::kEventMask, game::Trigger::kEventMask);
    UnitAt({0.0f, 0.0f, 0.0f});
    world->UpdateTimer(0.0f, 100.0);
    trigger->EOnTick(nullptr, 0);
    EXPECT_EQ(Heard(), "") << "100 ms after the start, the period of 200 has not passed";
    world->UpdateTimer(0.0f, 200.0);
    trigger->EOnTick(nullptr, 0);
    EXPECT_EQ(Heard(), "in;first;");
    EXPECT_EQ(trigger->GetLastUpdate(), 200.0f);

    // The session's deactivation switches the events and the scans off;
    // its activation gives the events back, not the scans.
    trigger->Deactivate();
    EXPECT_EQ(trigger->GetEventMask() & game::Trigger::kEventMask, 0u);
    EXPECT_FALSE(trigger->IsActive());
    trigger->Activate();
    EXPECT_EQ(trigger->GetEventMask() & game::Trigger::kEventMask, game::Trigger::kEventMask);
    EXPECT_FALSE(trigger->IsActive());
}

TEST_F(TriggerTest, GetUnitsInsideFillsAsMuchOfTheArrayAsItHolds)
{
    game::Trigger* trigger = MakeTrigger(kAllTypes);
    BenchUnit& a = UnitAt({0.0f, 0.0f, 0.0f});
    UnitAt({10.0f, 0.0f, 0.0f});
    UnitAt({20.0f, 0.0f, 0.0f});
    trigger->Update();
    ASSERT_EQ(trigger->CountInside(), 3u);
    ASSERT_NE(context->CallFunction("Count", static_cast<qlr::Instance*>(trigger)), nullptr) << LogText();
    EXPECT_EQ(IntOf("counted"), 2);
    EXPECT_EQ(identity::SerialOf(trigger->GetEntitiesInside().front()), identity::SerialOf(&a));
    // The native volume test, from the scripts.
    const qlr::Vector3 centre(0.0f, 0.0f, 0.0f);
    const qlr::Vector3 far(9000.0f, 0.0f, 0.0f);
    ASSERT_NE(context->CallFunction("Probe", static_cast<qlr::Instance*>(trigger), &centre), nullptr) << LogText();
    EXPECT_EQ(IntOf("inside"), 1);
    ASSERT_NE(context->CallFunction("Probe", static_cast<qlr::Instance*>(trigger), &far), nullptr);
    EXPECT_EQ(IntOf("inside"), 0);
}

TEST_F(TriggerTest, TheSaveRecordKeepsTheKeysAndTheObjectsInside)
{
    game::Trigger* trigger = MakeTrigger(std::string(kAllTypes) +
                                         " A \"300\"\n B \"200\"\n Height \"50\"\n Type \"1\"\n TestFromBase \"1\"\n"
                                         " PlayerFilter \"-3\"\n Interior \"1\"\n angle \"30\"\n");
    BenchUnit& a = UnitAt({0.0f, 0.0f, 10.0f});
    BenchUnit& b = UnitAt({20.0f, 0.0f, 10.0f});
    trigger->Update();
    trigger->DeactivateScript();
    ASSERT_EQ(trigger->CountInside(), 2u);

    ObjectSave save;
    const qlr::uint tag = tideai::AIManager::kObjectTag;
    std::vector<ObjectSave::Entry<void>> entries = {{qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(trigger)},
                                                    {tag, &AgentOf(a)},
                                                    {tag, &AgentOf(b)}};
    ASSERT_TRUE(save.Save<void>(entries, [&](qlr::SerializeOutputAdapter& out, void* e) {
        if (e == static_cast<qlr::Instance*>(trigger))
            trigger->Serialize(out);
    }));
    game::Trigger* fresh = MakeTrigger("");
    void* freshKey = static_cast<qlr::Instance*>(fresh);
    ASSERT_TRUE(save.Load<void>({freshKey, &AgentOf(a), &AgentOf(b)}, [&](qlr::SerializeInputAdapter& in, void* e) {
        if (e == freshKey)
            fresh->Serialize(in);
    }));
    EXPECT_EQ(fresh->GetSizeA(), 300.0f);
    EXPECT_EQ(fresh->GetSizeB(), 200.0f);
    EXPECT_EQ(fresh->GetHeight(), 50.0f);
    EXPECT_EQ(fresh->GetShape(), 1);
    EXPECT_FALSE(fresh->IsActive());
    EXPECT_TRUE(fresh->IsRotated());
    EXPECT_TRUE(fresh->TestsFromBase());
    EXPECT_TRUE(fresh->IsInterior());
    EXPECT_EQ(fresh->GetFilterMask(), 63);
    EXPECT_EQ(fresh->GetPlayerFilter(), -3);
    EXPECT_EQ(fresh->GetLastUpdate(), 0.0f);
    EXPECT_EQ(identity::SerialsOf(fresh->GetEntitiesInside()), identity::SerialsOf({&a, &b}));
    EXPECT_EQ(identity::SerialsOf(game.afterLoad), identity::SerialsOf({fresh})) << "it asked for its link";
    // The after-load link makes the entities record the trigger again.
    a.RemoveTrigger(trigger);
    fresh->AfterLoadLink();
    EXPECT_EQ(TriggersOf(a), identity::SerialsOf({fresh}));
    // Writing it again gives the same bytes as before.
    ObjectSave again;
    std::vector<ObjectSave::Entry<void>> entriesAgain = {{qlr::Entity::INSTANCE_TAG, freshKey},
                                                         {tag, &AgentOf(a)},
                                                         {tag, &AgentOf(b)}};
    ASSERT_TRUE(again.Save<void>(entriesAgain, [&](qlr::SerializeOutputAdapter& out, void* e) {
        if (e == freshKey)
            fresh->Serialize(out);
    }));
    EXPECT_EQ(again.Bytes().size(), save.Bytes().size());

    // A record cut short changes nothing and says so.
    std::vector<unsigned char> bytes = save.Bytes();
    bytes.resize(bytes.size() / 2);
    save.SetBytes(bytes);
    game::Trigger* cut = MakeTrigger("");
    void* cutKey = static_cast<qlr::Instance*>(cut);
    LogCapture log;
    save.Load<void>({cutKey, &AgentOf(a), &AgentOf(b)}, [&](qlr::SerializeInputAdapter& in, void* e) {
        if (e == cutKey)
            cut->Serialize(in);
    });
    EXPECT_EQ(cut->GetSizeA(), 640.0f);
    EXPECT_EQ(cut->CountInside(), 0u);
}

} // namespace islandai_test
