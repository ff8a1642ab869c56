// Loading the client library by its soname through the system loader.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "database/ClientLibrary.h"
#include "firebird_fixture.h"

using namespace tidedb;

namespace {

// The file and the symbol the loader has at an entry point ("" when none).
std::string EntryPointOf(void* entry)
{
    Dl_info info{};
    if (!entry || dladdr(entry, &info) == 0 || !info.dli_fname)
        return std::string();
    return std::string(info.dli_fname) + ":" + (info.dli_sname ? info.dli_sname : "?");
}

} // namespace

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
    // The process-wide one is loaded once and answers the same entry points:
    // each names the client's own function in the client's file.
    const std::string fetch = EntryPointOf(reinterpret_cast<void*>(client.Api().Fetch));
    EXPECT_NE(fetch.find("isc_dsql_fetch"), std::string::npos) << fetch;
    EXPECT_EQ(EntryPointOf(reinterpret_cast<void*>(ClientLibrary::Get().Fetch)), fetch);
    EXPECT_EQ(EntryPointOf(reinterpret_cast<void*>(ClientLibrary::Get().AttachDatabase)),
              EntryPointOf(reinterpret_cast<void*>(client.Api().AttachDatabase)));
}
