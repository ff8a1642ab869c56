// Takes a sub-graph record's serial out of the cells a query visits (the
// last serial of a list fills the gap).
#pragma once

#include <cstdint>

#include "AILib/QueryVisitor.h"

class RemoveFromSubGraphList : public QueryVisitor {
public:
    explicit RemoveFromSubGraphList(std::uint32_t recordSerial) : m_serial(recordSerial) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    std::uint32_t m_serial;
};
