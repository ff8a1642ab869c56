// A group of AI objects the AI scripts made, as their "MultiObjectHandler"
// object: its members, in order.
#pragma once

#include <vector>

#include "script/qlr_instance.h"

class AIObjectGroup : public qlr::Instance {
public:
    std::vector<qlr::Instance*> m_members;
};
