// Writes the template cache from the development database: every table of
// the game's static data is read with its own query and written with the
// cache writer, under the game's version text as identifier.
//
//   tidedb_export [--database LOCATION] [--output FILE] [--identifier TEXT]
//
// LOCATION is "server:path" (split at its last ':') or a path alone, which is
// opened in this process. Without it the game's own rule applies: the local
// "db/VHNew.fdb" when it exists, else the development server
// (TIDEGAME_DB_LOCATION when set). FILE defaults to "db/dbexport.bin"; it is
// replaced only once the whole cache is read. The sign-in comes from
// TIDEGAME_DB_USER and TIDEGAME_DB_PASSWORD, or the game's defaults; it is
// never printed.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/ClientLibrary.h"
#include "database/TemplateDatabase.h"
#include "database/TemplateExport.h"
#include "datalib/DataTemplateStore.h"

namespace {

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--database LOCATION] [--output FILE] [--identifier TEXT]\n", program);
    return 2;
}

void SplitLocation(const std::string& location, std::string& server, std::string& path)
{
    std::size_t colon = location.rfind(':');
    if (colon == std::string::npos) {
        server.clear();
        path = location;
    } else {
        server = location.substr(0, colon);
        path = location.substr(colon + 1);
    }
}

bool WriteWhole(const std::string& fileName, const std::vector<uint8_t>& data, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(fileName);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    std::string temporary = fileName + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            error = "cannot write " + temporary;
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        error = "cannot replace " + fileName + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

int Run(int argc, char** argv)
{
    std::string location;
    bool haveLocation = false;
    std::string output = kTemplateCacheFile;
    std::string identifier = kTemplateCacheIdentifier;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage(argv[0]);
        if (option == "--database") {
            location = argv[++i];
            haveLocation = true;
        } else if (option == "--output") {
            output = argv[++i];
        } else if (option == "--identifier") {
            identifier = argv[++i];
        } else {
            return Usage(argv[0]);
        }
    }
    if (output.empty() || (haveLocation && location.empty()))
        return Usage(argv[0]);

    std::string server, path;
    if (haveLocation)
        SplitLocation(location, server, path);
    else if (std::ifstream(kLocalDatabasePath).good())
        path = kLocalDatabasePath;
    else
        SplitLocation(DataTemplateStore::GetRemoteDatabaseLocation(), server, path);
    std::string shown = server.empty() ? path : server + ":" + path;

    DatabaseCredentials credentials = DataTemplateStore::GetDatabaseCredentials();
    std::vector<uint8_t> cache;
    tidedb::ExportSummary summary;
    std::string error;
    try {
        std::shared_ptr<IDatabase> database =
            tidedb::GetTemplateDatabaseFactory().CreateDatabase(server, path, credentials.User,
                                                                credentials.Password);
        database->Connect();
        bool exported = tidedb::ExportTemplateCache(*database, identifier, cache, error, &summary);
        try {
            database->Disconnect();
        } catch (const DatabaseError&) {
            // The rows are read; the connection ends with the process.
        }
        if (!exported) {
            std::fprintf(stderr, "%s: export from %s failed: %s\n", argv[0], shown.c_str(), error.c_str());
            return 1;
        }
    } catch (const DatabaseError& failure) {
        std::fprintf(stderr, "%s: database %s: %s\n", argv[0], shown.c_str(), failure.what());
        return 1;
    }
    if (!WriteWhole(output, cache, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::printf("%s: %d tables, %zu rows from %s written to %s (%zu bytes)\n", argv[0], summary.Tables, summary.Rows,
                shown.c_str(), output.c_str(), cache.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int status = Run(argc, argv);
    // The client library's threads end here, before the process's exit
    // handlers run.
    tidedb::ClientLibrary::ShutDown();
    return status;
}
