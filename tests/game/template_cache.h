// A template cache written in memory for the session's tests: each table
// gets its dummy row (ID -1) and the rows given, whose named columns take
// the given values; the other columns are zero, and every text is "row"
// unless the texts name it. The bytes of each set of tables and texts are
// written once per program; every call gets its own copy.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/template_rows.h"

// The identifier, the tables and the texts as one text, values by their
// bits (so that a NaN names itself, and 0 and -0 stay apart).
inline std::string TemplateCacheKey(const std::map<std::string, Rows>& tables, const char* identifier,
                                    const Texts& texts)
{
    std::string key = identifier ? identifier : "";
    for (const auto& [table, rows] : tables) {
        key += '\n' + table;
        for (const auto& [id, columns] : rows) {
            key += '\t' + std::to_string(id);
            for (const auto& [column, value] : columns) {
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                key += ' ' + column + '=' + std::to_string(bits);
            }
        }
    }
    for (const auto& [table, rows] : texts) {
        key += "\ntexts " + table;
        for (const auto& [id, columns] : rows) {
            key += '\t' + std::to_string(id);
            for (const auto& [column, text] : columns)
                key += ' ' + column + '=' + std::to_string(text.size()) + ':' + text;
        }
    }
    return key;
}

inline std::vector<uint8_t> TemplateCache(const std::map<std::string, Rows>& tables, const char* identifier,
                                          const Texts& texts = {})
{
    static std::map<std::string, std::vector<uint8_t>> written;
    std::string key = TemplateCacheKey(tables, identifier, texts);
    const auto found = written.find(key);
    if (found != written.end())
        return found->second;
    std::vector<uint8_t> cache;
    std::string error;
    const bool ok = WriteTemplateRows(tables, identifier, cache, &error, texts);
    EXPECT_TRUE(ok) << error;
    if (ok)
        written.emplace(std::move(key), cache);
    return cache;
}
