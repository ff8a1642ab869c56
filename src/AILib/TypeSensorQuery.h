// A sensor search for the AI objects of one type (the drones look for
// type 3).
#pragma once

#include <cstdint>

#include "AILib/UnitSensorQuery.h"

namespace tideai {

class TypeSensorQuery : public UnitSensorQuery {
public:
    explicit TypeSensorQuery(std::int32_t type) : m_type(type) {}

    // True for a candidate of the type (none for null).
    bool Accept(Object* candidate) override;

    std::int32_t GetType() const { return m_type; }

private:
    std::int32_t m_type;
};

} // namespace tideai
