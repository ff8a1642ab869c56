// The type identities of the game's network module and of its sign-in
// event: their own id and name, their bases' ids, and no other's.
#include <gtest/gtest.h>

#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Shell/Profiles.h"
#include "core/qlr_module.h"
#include "net/qlr_network.h"

TEST(GameTypeIdentities, NetworkModuleAndSignInEvent)
{
    qlr::Module* module = new CVHNetwork();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetTypeID(), 100600u);
    EXPECT_STREQ(module->GetTypeName(), "CVHNetwork");
    EXPECT_TRUE(module->HasType(100600));
    EXPECT_TRUE(module->HasType(qlr::Network::TYPE_ID));
    EXPECT_TRUE(module->HasType(qlr::Module::TYPE_ID));
    EXPECT_FALSE(module->HasType(20030));
    // Released through the module's own operator delete.
    delete module;

    const SignStatusEvent event(0, "Mira", true);
    const qlr::Event& seen = event;
    EXPECT_EQ(seen.GetTypeID(), 20030u);
    EXPECT_STREQ(seen.GetTypeName(), "SignStatusEvent");
    EXPECT_TRUE(seen.HasType(20030));
    EXPECT_TRUE(seen.HasType(qlr::Event::TYPE_ID));
    EXPECT_FALSE(seen.HasType(100600));
    EXPECT_FALSE(seen.HasType(qlr::Module::TYPE_ID));
}
