// Reads every table of the store from a database, each with its own query
// in a read-only transaction, and writes them as a template cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalib/DatabaseClient.h"

namespace tidedb {

struct ExportSummary {
    int Tables = 0;
    std::size_t Rows = 0;
};

// The whole cache in `cache`; false with `error` naming the table (and
// row) on the first failure, which leaves nothing half-written. A NULL value
// is written as the value a record starts with (0, false, 0.0, empty), which
// is what loading the table from the database leaves in the record.
bool ExportTemplateCache(IDatabase& database, const std::string& identifier, std::vector<uint8_t>& cache,
                         std::string& error, ExportSummary* summary = nullptr);

} // namespace tidedb
