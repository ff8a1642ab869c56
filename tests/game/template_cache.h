// A template cache written in memory for the session's tests: each table
// gets its dummy row (ID -1) and the rows given, whose named columns take
// the given values; the other columns are zero, and every text is "row"
// unless the texts name it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/template_rows.h"

inline std::vector<uint8_t> TemplateCache(const std::map<std::string, Rows>& tables, const char* identifier,
                                          const Texts& texts = {})
{
    std::vector<uint8_t> cache;
    std::string error;
    EXPECT_TRUE(WriteTemplateRows(tables, identifier, cache, &error, texts)) << error;
    return cache;
}
