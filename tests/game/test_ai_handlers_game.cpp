// The game's AI objects plan through the AI library's single-object
// handler: its plan's default action and the behaviour's idle and action
// notices, and the save's handler records read for real (a record that
// names no AI object of the save fails with a message and hands nothing
// out).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AIPlan.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/IdleAction.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/SavedPlans.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "support/log_capture.h"

namespace {

constexpr qlr::uint kFile = qlr::MakeTypeCode('S', 'A', 'V', 'E');

class CountingBehaviour : public tideai::AIBehaviorFace {
public:
    const char* GetName() const override { return "Counting"; }
    void Update() override {}
    void OnEnabledForAgent(Object*) override {}
    void OnDisabledForAgent(Object*) override {}
    void OnIdle(Object*) override { ++idle; }
    void OnAction(Object*) override { ++action; }
    int idle = 0;
    int action = 0;
};

TEST(GameHandlerTest, TheBehaviourHearsOnIdleOnceWhenThePlanRunsDryAndOnActionOnceForANewOrder)
{
    game::EntityAI ai(nullptr, nullptr);
    CountingBehaviour behaviour;
    ai.GetAgentObject()->SetBehavior(&behaviour);
    // Taken on by an idle object, it heard OnIdle at once.
    behaviour.idle = 0;
    ai.GetPlan()->SetDefaultAction(std::make_unique<IdleAction>());
    // A wait of no time is done at once: the queue runs dry in the first
    // tick and the default action takes over.
    ai.PlanAction(std::make_unique<WaitAction>(0.0f), 1);
    const struct {
        const char* what;
        bool order;
        int idle, action;
    } ticks[] = {
        {"the queue runs dry", false, 1, 0},
        {"still idle: no second notice", false, 1, 0},
        {"a new order takes over", true, 1, 1},
        {"it runs on", false, 1, 1},
    };
    for (const auto& tick : ticks) {
        if (tick.order)
            ai.PlanAction(std::make_unique<WaitAction>(60000.0f), 1);
        ai.RunPlan();
        EXPECT_EQ(behaviour.idle, tick.idle) << tick.what;
        EXPECT_EQ(behaviour.action, tick.action) << tick.what;
    }
    EXPECT_TRUE(ai.HasActions());
    ai.GetAgentObject()->SetBehavior(nullptr);
}

TEST(GameHandlerTest, OrdersWithoutAPlanOrWithoutAnActionChangeNothing)
{
    game::EntityAI ai(nullptr, nullptr);
    ai.PlanAction(nullptr, 0);
    EXPECT_FALSE(ai.HasActions());
    ai.PlanAction(std::make_unique<WPMoveAction>(qlr::Vector3(10.0f, 0.0f, 0.0f)), 2);
    EXPECT_TRUE(ai.HasActions());
    ai.StopCurrentAction();
    EXPECT_FALSE(ai.HasActions());
    ai.StopCurrentAction();
    EXPECT_FALSE(ai.HasActions()) << "an empty plan stops nothing";
}

// The AI blocks of a save read as the game's reader reads them.
class AIBlocksReader : public qlr::SerializeInputAdapter, public game::AnchorResolver, public AIPlanResolver {
public:
    AIBlocksReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(kFile, 1, 0, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (SavedPlans::Accepts(type, className))
            return plans.CreateObject(type, className);
        return ai.CreateObject(type, className);
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (!ai.Read(object, type, *this))
            plans.Read(object, type, *this, nullptr);
    }
    game::ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) override
    {
        return plans.ResolveAnchor(object, tag);
    }
    ActionPlan* ResolveActionPlan(void* object) override { return ai.ResolveActionPlan(object); }
    Object* ResolveAIObject(void* reference) override { return ai.ResolveAIObject(reference); }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override { return ai.TakeUnitAction(reference); }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override { ai.ReturnUnitAction(std::move(action)); }

    SavedPlans plans;
    SaveGameAIBlocks ai;
};

class SaveBlocksTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Object", "SingleObjectHandler", "WaitAction", "WPMoveAction", "TurnAction"})
            if (!qlr::SerializeFactory::IsRegistered(name)) {
                qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
                registered.push_back(name);
            }
        kept = qlr::g_pStatic;
        qlr::g_pStatic = strings.get();
    }
    void TearDown() override
    {
        qlr::g_pStatic = kept;
        for (const std::string& name : registered)
            qlr::SerializeFactory::Unregister(name.c_str());
    }
    // The AI object's block (unless left out) and its handler's.
    void Write(game::EntityAI& ai, bool withObject)
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kFile, 1, 0, &stream);
        if (withObject) {
            out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", ai.ObjectKey());
            ai.WriteRecord(out, {&ai});
            out.EndObject();
        }
        out.BeginObject(SaveGameAIBlocks::TAG_HANDLER, SingleObjectHandler::kClassName, ai.HandlerKey());
        ai.WriteHandlerRecord(out);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }

    std::unique_ptr<qlr::StaticBuffer> strings{qlr::CreateStaticBuffer(1 << 16, 0)};
    std::unique_ptr<qlr::StaticBuffer> pool{qlr::CreateStaticBuffer(1 << 16, 0)};
    qlr::StaticBuffer* kept = nullptr;
    std::vector<std::string> registered;
    qlr::MemoryBuffer buffer;
};

TEST_F(SaveBlocksTest, AHandlerWhosePlanHoldsActionsReadsWholeWithTheEmbeddedPlan)
{
    {
        game::EntityAI ai(nullptr, nullptr);
        ai.PlanAction(std::make_unique<WaitAction>(2500.0f), 1);
        ai.PlanAction(std::make_unique<WPMoveAction>(qlr::Vector3(320.0f, -96.0f, 8.0f)), 1);
        ai.PlanAction(std::make_unique<game::TurnAction>(qlr::Vector3(0.0f, 1.0f, 0.0f)), 1);
        ai.RunPlan();
        Write(ai, true);
    }
    const std::string dump(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    for (const char* tag : {"AIOB", "AIHN", "AIPL", "AIGL"})
        EXPECT_NE(dump.find(tag), std::string::npos) << tag;
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    LogCapture log;
    AIBlocksReader reader(&input, pool.get());
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    ASSERT_TRUE(reader.RestoreAllObjects());
    EXPECT_FALSE(reader.HasReadError());
    for (const std::string& line : log.lines)
        EXPECT_NE(line.rfind("4 ", 0), 0u) << line;
    // No entity took the object: nothing is handed out, and the object
    // goes with what it held.
    EXPECT_EQ(reader.ai.Finish(), 0u);
}

TEST_F(SaveBlocksTest, AHandlerRecordThatNamesNoAIObjectOfTheSaveFailsWithAMessage)
{
    {
        game::EntityAI ai(nullptr, nullptr);
        ai.PlanAction(std::make_unique<WaitAction>(2500.0f), 1);
        // The object's block is left out: the handler names what the save
        // does not hold.
        Write(ai, false);
    }
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    LogCapture log;
    const size_t before = game::EntityAI::All().size();
    {
        AIBlocksReader reader(&input, pool.get());
        ASSERT_TRUE(reader.IsValid());
        ASSERT_TRUE(reader.CreateAllObjects());
        reader.RestoreAllObjects();
        EXPECT_TRUE(reader.HasReadError());
        EXPECT_EQ(reader.ai.Finish(), 0u);
        EXPECT_EQ(reader.ai.GetPlansRestored(), 0u);
    }
    EXPECT_EQ(game::EntityAI::All().size(), before) << "nothing is left over";
    bool named = false;
    for (const std::string& line : log.lines)
        named = named || (line.find("\"AIHN\"") != std::string::npos &&
                          line.find("names no AI object of the save") != std::string::npos);
    EXPECT_TRUE(named) << (log.lines.empty() ? std::string("no log") : log.lines.front());
}

} // namespace
