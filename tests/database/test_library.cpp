// Loading the client library by its soname through the system loader.
#include <gtest/gtest.h>

#include "database/ClientLibrary.h"
#include "firebird_fixture.h"

using namespace tidedb;

TEST(ClientLibraryTest, ALibraryThatIsMissingOrNotTheClientIsRefused)
{
    ClientLibrary missing("libtidedb-no-such-client.so.2");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.Error().find("libtidedb-no-such-client.so.2 cannot be loaded"), std::string::npos)
        << missing.Error();

    // A library that the loader finds but that lacks the client's entry points.
    ClientLibrary other("libz.so.1");
    EXPECT_FALSE(other.Loaded());
    EXPECT_NE(other.Error().find("isc_attach_database is missing"), std::string::npos) << other.Error();
    EXPECT_EQ(other.Api().AttachDatabase, nullptr);
}

TEST(ClientLibraryTest, TheClientLoadsByItsSoname)
{
    // The library reads its folder from the environment when it loads.
    dbtest::PrepareClientEnvironment();
    ClientLibrary client(kClientLibrarySoname);
    if (!client.Loaded() && !std::getenv("CI"))
        GTEST_SKIP() << client.Error();
    ASSERT_TRUE(client.Loaded()) << client.Error();
    EXPECT_NE(client.Api().Fetch, nullptr);
    // The process-wide one is loaded once and answers the same entry points.
    EXPECT_EQ(&ClientLibrary::Get(), &ClientLibrary::Get());
    EXPECT_EQ(ClientLibrary::Get().Fetch, client.Api().Fetch);
}
