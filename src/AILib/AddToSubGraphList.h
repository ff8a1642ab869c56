// Lists a sub-graph record's serial in every cell a query visits (once a
// cell).
#pragma once

#include <cstdint>

#include "AILib/QueryVisitor.h"

class AddToSubGraphList : public QueryVisitor {
public:
    explicit AddToSubGraphList(std::uint32_t recordSerial) : m_serial(recordSerial) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    std::uint32_t m_serial;
};
