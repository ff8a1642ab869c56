// The template store's database client (datalib/DatabaseClient.h) over this
// client: each object wraps one of ours, and every Exception raised below is
// handed on as a DatabaseError with the same text.
#pragma once

#include "datalib/DatabaseClient.h"

namespace tidedb {

class TemplateDatabaseFactory : public IDatabaseFactory {
public:
    std::shared_ptr<IDatabase> CreateDatabase(const std::string& server, const std::string& path,
                                              const std::string& user, const std::string& password) override;
};

// The factory that the game hands to the template store.
IDatabaseFactory& GetTemplateDatabaseFactory();

} // namespace tidedb
