#include <gtest/gtest.h>

#include "resources/qlr_animset.h"
#include "standins/qlr_vobjectstandin.h"

using namespace qlr;

TEST(Animset, DefinitionLooksNamesUp)
{
    auto* def = new AnimsetDef;
    def->SetName("soldier");
    for (const char* name : {"walk", "idle", "run"})
        def->GetDefs().Insert(AnimsetDef::Def{name});
    def->GetAttributes().Insert({"speed", 3});
    def->GetAttributes().Insert({"armed", 1});
    EXPECT_EQ(def->GetIndex("idle"), 0);
    EXPECT_EQ(def->GetIndex("walk"), 2);
    EXPECT_EQ(def->GetIndex("Walk"), -1); // with case
    EXPECT_EQ(def->GetIndex("swim"), -1);
    EXPECT_EQ(def->GetAttributeIndex("speed"), 1);
    ASSERT_TRUE(def->GetAttribute("speed"));
    EXPECT_EQ(def->GetAttribute("speed")->value, 3u);
    EXPECT_EQ(def->GetAttribute("colour"), nullptr);
    EXPECT_STREQ(def->GetAttributeName(0), "armed");
    EXPECT_EQ(def->GetAttributeName(2), nullptr);
    EXPECT_EQ(def->GetAction(0), nullptr);
    EXPECT_EQ(def->Release(), 0);
}

TEST(Animset, AnimRefsShareTheirAnimation)
{
    auto* walk = new StandInVObject("Animation", VObjectResource::TYPE_ID);
    auto* run = new StandInVObject("Animation", VObjectResource::TYPE_ID);
    {
        AnimRef a(walk);
        EXPECT_EQ(walk->RefCount(), 2);
        AnimRef b(a);
        EXPECT_EQ(walk->RefCount(), 3);
        a = a;
        EXPECT_EQ(walk->RefCount(), 3);
        b = AnimRef(run);
        EXPECT_EQ(walk->RefCount(), 2);
        EXPECT_EQ(run->RefCount(), 2);
        EXPECT_EQ(b.GetAnimation(), run);
        EXPECT_STREQ(b.GetAnimationName(), "");
    }
    EXPECT_EQ(walk->RefCount(), 1);
    EXPECT_EQ(run->RefCount(), 1);
    walk->Release();
    run->Release();
}

TEST(Animset, CopiesShareDefinitionParentAndListEntries)
{
    auto* def = new AnimsetDef;
    for (const char* name : {"walk", "run"})
        def->GetDefs().Insert(AnimsetDef::Def{name});
    Animset parent;
    auto* set = new Animset;
    EXPECT_EQ(set->GetTypeID(), 2008u);
    EXPECT_STREQ(set->GetTypeName(), "Animset");
    ASSERT_TRUE(set->SetAnimsetDef(def));
    EXPECT_EQ(def->RefCount(), 2);
    ASSERT_EQ(set->GetNumLists(), 2u);
    EXPECT_EQ(set->GetList(1)->count, 0u);
    EXPECT_EQ(set->GetList(2), nullptr);
    AnimRef refs[3];
    *set->GetList(1) = {refs, 3, 2};
    set->SetParent(&parent);

    auto* copy = new Animset(*set);
    EXPECT_EQ(copy->GetAnimsetDef(), def);
    EXPECT_EQ(def->RefCount(), 3);
    EXPECT_EQ(copy->GetParent(), &parent);
    ASSERT_EQ(copy->GetNumLists(), 2u);
    EXPECT_NE(copy->GetList(1), set->GetList(1)); // its own array ...
    EXPECT_EQ(copy->GetList(1)->anims, refs);     // ... of the same entries
    EXPECT_EQ(copy->GetList(1)->count, 2u);

    Animset other;
    other = *copy;
    other = other;
    EXPECT_EQ(def->RefCount(), 4);
    copy->Release();
    EXPECT_EQ(def->RefCount(), 3);

    // The background load hands its private set's contents over whole.
    Animset loaded;
    loaded.SwapContents(other);
    EXPECT_EQ(other.GetAnimsetDef(), nullptr);
    EXPECT_EQ(other.GetNumLists(), 0u);
    EXPECT_EQ(loaded.GetAnimsetDef(), def);
    EXPECT_EQ(loaded.GetParent(), &parent);
    loaded.Unload();
    EXPECT_EQ(def->RefCount(), 2);
    set->Release();
    EXPECT_EQ(def->Release(), 0);
}

TEST(LipsyncDef, ChannelsAreCountedAcrossCopies)
{
    auto* lips = new LipsyncDef;
    EXPECT_EQ(lips->GetTypeID(), 2011u);
    EXPECT_STREQ(lips->GetTypeName(), "LipsyncDef");
    EXPECT_TRUE(lips->HasType(VObjectResource::TYPE_ID));
    auto* a = new LipsyncChannel;
    auto* b = new LipsyncChannel;
    ASSERT_TRUE(lips->AddChannel(a));
    ASSERT_TRUE(lips->AddChannel(b));
    EXPECT_FALSE(lips->AddChannel(nullptr));
    lips->SetTimeLength(1500);
    lips->GetRecord().values[0] = 7;
    EXPECT_EQ(lips->GetNumChannels(), 2u);
    EXPECT_EQ(lips->GetTimeLength(), 1500u);

    auto* copy = new LipsyncDef(*lips);
    EXPECT_EQ(copy->GetNumChannels(), 2u);
    EXPECT_EQ(copy->GetChannel(1), b);
    EXPECT_EQ(copy->GetTimeLength(), 1500u);
    EXPECT_EQ(copy->GetRecord().values[0], 7u);
    EXPECT_EQ(a->RefCount(), 2);
    *copy = *lips; // the same channels again: no count lost on the way
    EXPECT_EQ(a->RefCount(), 2);
    lips->Release();
    EXPECT_EQ(a->RefCount(), 1);

    LipsyncDef loaded;
    loaded.SwapContents(*copy);
    EXPECT_EQ(copy->GetNumChannels(), 0u);
    EXPECT_EQ(loaded.GetChannel(0), a);
    EXPECT_EQ(loaded.GetTimeLength(), 1500u);
    copy->Release();
    EXPECT_EQ(b->RefCount(), 1);
}
