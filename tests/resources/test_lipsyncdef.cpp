#include <gtest/gtest.h>

#include "resources/qlr_lipsyncdef.h"

using namespace qlr;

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
