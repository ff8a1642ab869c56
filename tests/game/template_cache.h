// A template cache written in memory for the session's tests: each table
// gets its dummy row (ID -1) and the rows given, whose named columns take
// the given values; the other columns are zero, and every text is "row".
// The bytes of each set of tables are written once per program; every call
// gets its own copy.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/template_rows.h"

inline std::vector<uint8_t> TemplateCache(const std::map<std::string, Rows>& tables, const char* identifier)
{
    using Key = std::pair<std::string, std::map<std::string, Rows>>;
    static std::map<Key, std::vector<uint8_t>> written;
    Key key{identifier ? identifier : "", tables};
    const auto found = written.find(key);
    if (found != written.end())
        return found->second;
    std::vector<uint8_t> cache;
    std::string error;
    const bool ok = WriteTemplateRows(tables, identifier, cache, &error);
    EXPECT_TRUE(ok) << error;
    if (ok)
        written.emplace(std::move(key), cache);
    return cache;
}
