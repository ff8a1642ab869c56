// The islands as the scripts reach them: through their entities in the
// strategy world, an island's own natives (type, area, owner, neighbours,
// connection, totals, enabled states) and the player's natives that take
// or hand out islands (stockpile, the carrier's island, running type
// changes), on a session of three islands: A and B of "Me" (A the
// stockpile), C of "Enemy", linked A-B-C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "bridge_fixture.h"
#include "island_identity.h"
#include "support/log_capture.h"
#include "support/shipped_carrier_rows.h"

namespace {

class IslandNativesTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        Definitions("<entdef class=\"GameEntity\"/>\n<entdef class=\"IslandModel\"/>\n");
        SetGame(&game);
    }
    void TearDown() override
    {
        for (qlr::Entity* entity : entities)
            entity->Delete();
        entities.clear();
        game.ClearIslands();
        BridgeTest::TearDown();
    }

    // Binds the scripts, makes the two players and the three islands of the
    // session, each shown by an entity.
    void Build(const std::string& script)
    {
        ASSERT_TRUE(LoadAndBind(script)) << LogText();
        const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
        ASSERT_NE(cls, nullptr);
        me = std::make_unique<VHPlayer>(1, "Me", cls);
        enemy = std::make_unique<VHPlayer>(2, "Enemy", cls);
        const struct {
            const char* name;
            VHPlayer* owner;
            int type, islandClass;
            float x;
        } rows[] = {{"A", me.get(), 0, 0, 1000.0f},
                    {"B", me.get(), IslandModel::TypeFactory, IslandModel::ClassIcelands, 5000.0f},
                    {"C", enemy.get(), IslandModel::TypeMine, IslandModel::ClassMarshes, 9000.0f}};
        for (const auto& row : rows) {
            auto island = std::make_unique<IslandModel>(row.name, row.name, "");
            island->RegisterIndex(int(islands.size()));
            island->SetOwner(row.owner);
            island->SetType(row.type);
            island->SetClass(row.islandClass);
            island->SetPosition(qlr::Vector3(row.x, 1000.0f, 0.0f));
            game.AddIsland(island.get());
            // The entity stands where the island is.
            qlr::Matrix43 place;
            place.SetIdentity();
            place.m[3] = island->GetPosition();
            Show(*island)->ISetMatrix(place);
            islands.push_back(std::move(island));
        }
        islands[0]->LinkTo(islands[1].get());
        islands[1]->LinkTo(islands[2].get());
        islands[0]->SetStockpileMark(true);
        me->SetStockpile(islands[0].get());
    }
    // A new island entity of the strategy world (null island: answers for
    // none).
    game::IslandModel* Show(IslandModel* island = nullptr)
    {
        qlr::Entity* entity = manager->CreateEntity(nullptr, nullptr, qlr::CStr("IslandModel"));
        auto* shown = dynamic_cast<game::IslandModel*>(entity);
        EXPECT_NE(shown, nullptr);
        if (entity)
            entities.push_back(entity);
        if (island)
            island->SetEntity(shown);
        return shown;
    }
    game::IslandModel* Show(IslandModel& island) { return Show(&island); }
    qlr::Instance* Entity(size_t i) const { return islands[i]->GetEntity(); }
    qlr::Instance* Object(const char* global) { return static_cast<qlr::Instance*>(Global(global)->value.GetPtr()); }
    // Which entity an object is, told by its serial (0 for null or for an
    // object that is no entity).
    static unsigned EntitySerial(const qlr::Instance* object)
    {
        return identity::SerialOf(dynamic_cast<const qlr::Entity*>(object));
    }

    bridge_test::StateGame game;
    std::vector<std::unique_ptr<IslandModel>> islands;
    std::unique_ptr<VHPlayer> me, enemy;
    std::vector<qlr::Entity*> entities;
};

TEST_F(IslandNativesTest, AnIslandAnswersThroughItsEntity)
{
    ASSERT_NO_FATAL_FAILURE(Build(
        "int all;\nint nearFirst;\nint nearSecond;\nint cut;\nint same;\nint sameFirst;\nint owner;\n"
        "int connectedB;\nint connectedC;\nint climate;\nint areaC;\nint typeC;\nint typeSet;\nint enabled;\nint "
        "joined;\n"
        "float size;\nfloat production;\nfloat resources;\n"
        "void Ask(IslandModel b, IslandModel c, VHPlayer me)\n{\n"
        "    IslandModel near[4];\n    all = b.GetNeighbors(near);\n"
        "    nearFirst = near[0].GetArea();\n    nearSecond = near[1].GetArea();\n"
        "    IslandModel one[1];\n    cut = b.GetNeighbors(one);\n"
        "    IslandModel mine[4];\n    same = b.GetConnectedNeighbors(mine);\n    sameFirst = mine[0].GetArea();\n"
        "    VHPlayer p = c.GetPlayer();\n    owner = p.GetID();\n"
        "    connectedB = b.IsConnectedToStockpile();\n    connectedC = c.IsConnectedToStockpile();\n"
        "    climate = b.GetClimateType();\n    areaC = c.GetArea();\n    typeC = c.GetType();\n"
        "    c.SetType(4);\n    typeSet = c.GetType();\n"
        "    b.EnableInGame(0);\n    b.EnableOnMap(0);\n    enabled = b.IsEnabledInGame() + 2 * "
        "b.IsEnabledOnMap();\n"
        "    c.AssignToPlayer(me);\n    joined = c.IsConnectedToStockpile();\n    c.OnConcealed();\n"
        "    size = b.GetAreaSize();\n    production = b.GetProductionTotal();\n    resources = "
        "c.GetResourcesTotal();\n"
        "}\n"));
    islands[1]->SetAreaSize(2.5f);
    islands[1]->SetBaseProduction(20.0f);
    islands[1]->SetSizeFactor(1.5f);
    islands[2]->SetBaseResources(8.0f);
    islands[2]->Discover(2);
    ASSERT_NE(context->CallFunction("Ask", Entity(1), Entity(2), static_cast<qlr::Instance*>(me.get())), nullptr)
        << LogText();
    const struct {
        const char* name;
        int expected;
    } ints[] = {
        {"all", 2},
        {"nearFirst", 0},
        {"nearSecond", 2},
        {"cut", 1},
        {"same", 1},
        {"sameFirst", 0},
        {"owner", 2},
        {"connectedB", 1},
        {"connectedC", 0},
        {"climate", IslandModel::ClassIcelands},
        {"areaC", 2},
        {"typeC", IslandModel::TypeMine},
        {"typeSet", IslandModel::TypeDefence},
        {"enabled", 0},
        {"joined", 1},
    };
    for (const auto& row : ints)
        EXPECT_EQ(IntOf(row.name), row.expected) << row.name;
    EXPECT_FLOAT_EQ(FloatOf("size"), 2.5f);
    EXPECT_FLOAT_EQ(FloatOf("production"), 30.0f);
    EXPECT_FLOAT_EQ(FloatOf("resources"), 8.0f);
    // What the natives changed is the island's own state.
    EXPECT_EQ(islands[2]->GetType(), IslandModel::TypeDefence);
    EXPECT_EQ(IslandOwnerSerialOf(islands[2]->GetOwner()), identity::SerialOf(me.get()));
    EXPECT_EQ(islands[2]->GetDiscoveryCount(), 0u);
    EXPECT_FALSE(islands[1]->IsEnabledInGame());
    EXPECT_FALSE(islands[1]->IsEnabledOnMap());
}

// An entity that answers for no island (or whose island went) answers 0 or
// none and changes nothing; an entity that goes leaves its island without
// an entity.
TEST_F(IslandNativesTest, WithoutItsIslandAnEntityAnswersNothing)
{
    ASSERT_NO_FATAL_FAILURE(
        Build("int type;\nint area;\nint count;\nint connected;\nfloat size;\n"
              "void Ask(IslandModel x, VHPlayer me)\n{\n    x.SetType(3);\n    x.AssignToPlayer(me);\n"
              "    type = x.GetType();\n    area = x.GetArea();\n    IslandModel near[2];\n    count = "
              "x.GetNeighbors(near);\n"
              "    connected = x.IsConnectedToStockpile();\n    size = x.GetAreaSize();\n}\n"));
    auto gone = std::make_unique<IslandModel>("Gone", "Gone", "");
    game::IslandModel* orphan = Show(gone.get());
    gone.reset();
    for (qlr::Instance* entity : {static_cast<qlr::Instance*>(Show()), static_cast<qlr::Instance*>(orphan)}) {
        ASSERT_NE(context->CallFunction("Ask", entity, static_cast<qlr::Instance*>(me.get())), nullptr) << LogText();
        EXPECT_EQ(IntOf("type"), 0);
        EXPECT_EQ(IntOf("area"), -1);
        EXPECT_EQ(IntOf("count"), 0);
        EXPECT_EQ(IntOf("connected"), 0);
        EXPECT_EQ(FloatOf("size"), 0.0f);
    }
    // Another island taking the entity takes it from the first.
    islands[2]->SetEntity(Entity(1));
    EXPECT_EQ(islands[1]->GetEntity(), nullptr);
    EXPECT_EQ(IslandNameOf(IslandModel::OfEntity(Entity(2))), IslandNameOf(islands[2].get()));
    qlr::Entity* entity = entities[1];
    entities.erase(entities.begin() + 1);
    entity->Delete();
    EXPECT_EQ(islands[2]->GetEntity(), nullptr);
}

TEST_F(IslandNativesTest, ForcingATypeEndsItsChange)
{
    ASSERT_NO_FATAL_FAILURE(Build("void Force(IslandModel x)\n{\n    x.ForceType(5);\n}\n"));
    islands[1]->StartTypeChange(IslandModel::TypeDefence, 30.0f);
    ASSERT_TRUE(islands[1]->IsChangingType());
    ASSERT_NE(context->CallFunction("Force", Entity(1)), nullptr) << LogText();
    EXPECT_EQ(islands[1]->GetType(), IslandModel::TypeMine);
    EXPECT_FALSE(islands[1]->IsChangingType());
}

// The stockpile: an island of another owner is refused with one line and
// changes nothing; the controlled side's choice is announced on the radio;
// another side's choice of an island the game is not at conceals it; the
// marks move with the choice; none gives the stockpile up.
TEST_F(IslandNativesTest, ThePlayerChoosesItsStockpileIsland)
{
    ASSERT_NO_FATAL_FAILURE(Build(
        "_entity Stock;\nfloat distance;\n"
        "void Choose(VHPlayer p, _entity island)\n{\n    p.SetStockpile(island);\n    Stock = p.GetStockpile();\n"
        "    distance = p.GetDistanceToStockPile(\"1000 4000 0\");\n}\n"));
    LogCapture log;
    ASSERT_NE(context->CallFunction("Choose", static_cast<qlr::Instance*>(me.get()), Entity(2)), nullptr)
        << LogText();
    ASSERT_NE(EntitySerial(Entity(0)), 0u);
    EXPECT_EQ(EntitySerial(Object("Stock")), EntitySerial(Entity(0))) << "kept";
    std::vector<std::string> warnings;
    std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(warnings),
                 [](const std::string& line) { return line.find("!!! ") != std::string::npos; });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("!!! Cannot set stockpile for player \"Me\" to island which belongs to \"Enemy\" !"),
              std::string::npos)
        << warnings[0];
    EXPECT_TRUE(islands[0]->IsStockpile());

    // The controlled side chooses B: the radio announces it, the mark moves.
    me->SetControlled(true);
    islands[1]->Discover(1);
    ASSERT_NE(context->CallFunction("Choose", static_cast<qlr::Instance*>(me.get()), Entity(1)), nullptr);
    ASSERT_NE(EntitySerial(Entity(1)), 0u);
    EXPECT_EQ(EntitySerial(Object("Stock")), EntitySerial(Entity(1)));
    EXPECT_FALSE(islands[0]->IsStockpile());
    EXPECT_TRUE(islands[1]->IsStockpile());
    EXPECT_EQ(game.GetRadio()->GetQueue(), std::deque<int>{RadioProtocol::StockpileSet});
    EXPECT_EQ(islands[1]->GetDiscoveryCount(), 1u) << "the controlled side conceals nothing";
    EXPECT_FLOAT_EQ(FloatOf("distance"), 5000.0f) << "from B's entity";

    // An object that stands for no island changes nothing.
    ASSERT_NE(context->CallFunction("Choose", static_cast<qlr::Instance*>(me.get()),
                                    static_cast<qlr::Instance*>(Show())),
              nullptr);
    EXPECT_EQ(IslandNameOf(me->GetStockpile()), IslandNameOf(islands[1].get()));
    EXPECT_TRUE(islands[1]->IsStockpile());

    // Another side: an island the game is not at is concealed; the one it
    // is at is not.
    enemy->SetStockpile(nullptr);
    islands[2]->Discover(1);
    game.SetCurrentIsland(islands[2].get());
    ASSERT_NE(context->CallFunction("Choose", static_cast<qlr::Instance*>(enemy.get()), Entity(2)), nullptr);
    EXPECT_EQ(islands[2]->GetDiscoveryCount(), 1u);
    game.SetCurrentIsland(islands[0].get());
    enemy->SetStockpile(nullptr);
    ASSERT_NE(context->CallFunction("Choose", static_cast<qlr::Instance*>(enemy.get()), Entity(2)), nullptr);
    EXPECT_EQ(islands[2]->GetDiscoveryCount(), 0u);
    EXPECT_EQ(game.GetRadio()->GetQueue().size(), 1u) << "only the controlled side is announced";

    // None: the stockpile is given up, its mark dropped; no distance.
    ASSERT_NE(context->CallFunction("Choose", static_cast<qlr::Instance*>(me.get()),
                                    static_cast<qlr::Instance*>(nullptr)),
              nullptr);
    EXPECT_EQ(Object("Stock"), nullptr);
    EXPECT_EQ(me->GetStockpile(), nullptr);
    EXPECT_FALSE(islands[1]->IsStockpile());
    EXPECT_EQ(FloatOf("distance"), 0.0f);
}

// The carrier's island: the island nearest to its record's centre, and
// whether the record is at the island the game is at; islands whose type
// change runs, counted for their owner.
TEST_F(IslandNativesTest, TheCarrierIslandAndRunningTypeChanges)
{
    ASSERT_NO_FATAL_FAILURE(
        Build("_entity Near;\nint at;\nint changing;\n"
              "void Ask(VHPlayer p)\n{\n    Near = p.GetCurrentIsland();\n    at = p.IsCarrierAtCurrentIsland();\n"
              "    changing = p.AnyIslandChangingType();\n}\n"));
    auto ask = [&](VHPlayer& player) {
        EXPECT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    };
    // No carrier record: no island, not at it.
    game.SetCurrentIsland(islands[1].get());
    ask(*me);
    EXPECT_EQ(Object("Near"), nullptr);
    EXPECT_EQ(IntOf("at"), 0);

    me->BuildAssemblies(ShippedCarrierRows());
    game::EntityBasic* carrier = me->GetCarrierBasic();
    carrier->m_center = qlr::Vector3(5400.0f, 900.0f, 0.0f);
    carrier->SetIsland(1);
    ask(*me);
    ASSERT_NE(EntitySerial(Entity(1)), 0u);
    EXPECT_EQ(EntitySerial(Object("Near")), EntitySerial(Entity(1)));
    EXPECT_EQ(IntOf("at"), 0) << "a record without its carrier";
    qlr::Entity* ship = manager->CreateEntity(nullptr, nullptr, qlr::CStr("GameEntity"));
    ASSERT_NE(ship, nullptr);
    entities.push_back(ship);
    me->SetCarrier(ship);
    ask(*me);
    EXPECT_EQ(IntOf("at"), 1);
    game.SetCurrentIsland(islands[0].get());
    ask(*me);
    EXPECT_EQ(IntOf("at"), 0);

    // Type changes: B's runs, C's (the enemy's) runs, A's has ended.
    islands[0]->StartTypeChange(IslandModel::TypeFactory, 10.0f);
    islands[0]->AdvanceTypeChange(10.0f);
    islands[1]->StartTypeChange(IslandModel::TypeMine, 10.0f);
    islands[2]->StartTypeChange(IslandModel::TypeMine, 10.0f);
    ask(*me);
    EXPECT_EQ(IntOf("changing"), 1);
    ask(*enemy);
    EXPECT_EQ(IntOf("changing"), 1);
}

} // namespace
