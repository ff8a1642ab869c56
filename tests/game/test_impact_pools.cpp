// The impact manager's pools: taking and releasing effect entities keeps
// the active lists oldest first and inside their capacity, component pools
// are claimed by the first keys asked for, impact sounds free themselves
// only with their flag, and a world's fill and emptying.
#include <gtest/gtest.h>

#include "ZeveDed/Impacts/ImpactManager.h"
#include "bridge_fixture.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

class ImpactPools : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(""));
    }
    void TearDown() override
    {
        delete impacts;
        BridgeTest::TearDown();
    }
    qlr::Entity* Effect() { return static_cast<qlr::Entity*>(context->New("HitEffect", true, nullptr)); }

    ImpactManager* impacts = new ImpactManager(MakeImpactEntity);
};

// The serials of the list's entities, in its order.
std::vector<unsigned> Entries(const ImpactManager::EntityList& list)
{
    std::vector<unsigned> out;
    for (qlr::uint i = 0; i < list.Count(); ++i)
        out.push_back(identity::SerialOf(list[i]));
    return out;
}

TEST_F(ImpactPools, TakeAndReleaseKeepTheOrder)
{
    qlr::Entity* a = Effect();
    qlr::Entity* b = Effect();
    qlr::Entity* c = Effect();
    for (qlr::Entity* e : {a, b, c})
        ASSERT_TRUE(impacts->AddHitEffect(e));
    // The last free one first.
    EXPECT_EQ(identity::SerialOf(impacts->AcquireHitEffect(false)), c->GetSerial());
    EXPECT_EQ(identity::SerialOf(impacts->AcquireHitEffect(false)), b->GetSerial());
    EXPECT_EQ(identity::SerialOf(impacts->AcquireHitEffect(false)), a->GetSerial());
    EXPECT_EQ(Entries(impacts->ActiveHitEffects()),
              (std::vector<unsigned>{c->GetSerial(), b->GetSerial(), a->GetSerial()}));
    // None free: the oldest active one becomes the newest.
    EXPECT_EQ(identity::SerialOf(impacts->AcquireHitEffect(false)), c->GetSerial());
    EXPECT_EQ(Entries(impacts->ActiveHitEffects()),
              (std::vector<unsigned>{b->GetSerial(), a->GetSerial(), c->GetSerial()}));
    // Releasing the second keeps the others in order; it becomes the last
    // free entry.
    impacts->ReleaseHitEffect(a);
    EXPECT_EQ(Entries(impacts->ActiveHitEffects()), (std::vector<unsigned>{b->GetSerial(), c->GetSerial()}));
    EXPECT_EQ(Entries(impacts->FreeHitEffects()), (std::vector<unsigned>{a->GetSerial()}));
    // An entity that is not active changes nothing.
    impacts->ReleaseHitEffect(a);
    impacts->ReleaseHitEffect(nullptr);
    EXPECT_EQ(Entries(impacts->ActiveHitEffects()), (std::vector<unsigned>{b->GetSerial(), c->GetSerial()}));
    EXPECT_EQ(Entries(impacts->FreeHitEffects()), (std::vector<unsigned>{a->GetSerial()}));
    // A new one is no pool's.
    qlr::Entity* loose = impacts->AcquireHitEffect(true);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(impacts->ActiveHitEffects().Count(), 2u);
    loose->Delete();
}

TEST_F(ImpactPools, ListsStayInsideTheirCapacity)
{
    ImpactManager::EntityList list;
    qlr::Entity* e = Effect();
    for (qlr::uint i = 0; i < ImpactManager::LIST_SIZE; ++i)
        ASSERT_TRUE(ImpactManager::Append(list, e));
    EXPECT_FALSE(ImpactManager::Append(list, e));
    EXPECT_EQ(list.Count(), ImpactManager::LIST_SIZE);
    EXPECT_FALSE(ImpactManager::Append(list, nullptr));
    e->Delete();
}

TEST_F(ImpactPools, ComponentPoolsAreClaimedByTheFirstKeys)
{
    struct Case {
        std::vector<int> keysBefore; // the pools' keys before the lookup
        int key;
        int answer;                  // index of the pool answered, -1 none
        std::vector<int> keysAfter;
    };
    const Case cases[] = {
        {{7, 9}, 11, -1, {7, 9}},
        {{7, 9}, 9, 1, {7, 9}},
        {{9, -1}, 7, 1, {9, 7}},
        {{-1, -1}, 7, 0, {7, -1}},
        {{-1, -1}, -1, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        ImpactManager manager;
        for (int key : c.keysBefore) {
            auto* pool = new ComponentPool();
            pool->m_key = key;
            // Which pool it is, told by a mark its cursor carries.
            pool->m_cursor = 100 + static_cast<int>(manager.GetPoolCount());
            ASSERT_TRUE(manager.AddPool(pool));
        }
        ComponentPool* found = manager.FindShellRing(c.key);
        if (c.answer < 0) {
            EXPECT_EQ(found, nullptr) << c.key;
        } else {
            ASSERT_NE(found, nullptr) << c.key;
            EXPECT_EQ(found->m_cursor, 100 + c.answer) << c.key;
            EXPECT_EQ(manager.GetPool(static_cast<qlr::uint>(c.answer))->m_cursor, 100 + c.answer) << c.key;
        }
        for (qlr::uint i = 0; i < 2; ++i)
            EXPECT_EQ(manager.GetPool(i)->m_key, c.keysAfter[i]) << c.key;
        ComponentPool third;
        EXPECT_FALSE(manager.AddPool(&third)) << "a third pool";
    }
}

TEST_F(ImpactPools, SoundsDeleteThemselvesOnlyWithTheirFlag)
{
    auto* oneShot = new ImpactSound(true);
    EXPECT_STREQ(oneShot->GetSourceName().cstr(), "ImpactSound");
    oneShot->OnSoundEnd(1); // gone: the leak check would find it otherwise
    ImpactSound kept(false);
    kept.OnSoundEnd(1);
    EXPECT_FALSE(kept.IsAutoDelete());
}

TEST_F(ImpactPools, WorldFillAndEmptying)
{
    qlr::PlainWorld world;
    world.SetCurrent();
    impacts->CreateWorldPools();
    EXPECT_EQ(impacts->FreeHitEffects().Count(), 32u);
    EXPECT_EQ(impacts->FreeHitDistorts().Count(), 4u);
    EXPECT_EQ(impacts->GetSoundCount(), 32u);
    ASSERT_EQ(impacts->GetPoolCount(), 2u);
    for (qlr::uint p = 0; p < 2; ++p) {
        const ComponentPool* pool = impacts->GetPool(p);
        ASSERT_EQ(pool->m_entities.Count(), 64u);
        EXPECT_EQ(pool->m_key, -1);
        EXPECT_EQ(pool->m_cursor, 0);
        EXPECT_STREQ(pool->m_entities[0]->GetClass()->GetName(), "Component");
        EXPECT_FALSE(pool->m_entities[63]->IsFlagSet(qlr::TFL_ACTIVE));
        EXPECT_EQ(identity::SerialOf(pool->m_entities[0]->GetWorld()), identity::SerialOf(&world));
    }
    EXPECT_STREQ(impacts->FreeHitDistorts()[0]->GetClass()->GetName(), "HitDistort");
    impacts->AcquireHitEffect(false);
    impacts->ReleaseWorldPools();
    EXPECT_EQ(impacts->FreeHitEffects().Count() + impacts->ActiveHitEffects().Count(), 0u);
    EXPECT_EQ(impacts->FreeHitDistorts().Count(), 0u);
    EXPECT_EQ(impacts->GetSoundCount(), 0u);
    EXPECT_EQ(impacts->GetPoolCount(), 0u);
}

} // namespace
