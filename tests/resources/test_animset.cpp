#include <gtest/gtest.h>

#include "resources/qlr_animset.h"
#include "resources/qlr_vobjectstandin.h"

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
