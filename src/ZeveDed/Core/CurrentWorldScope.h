// Makes a world current for a scope and the previous one again after it
// (a null world leaves the current one as it is).
#pragma once

#include "world/qlr_baseworld.h"

class CurrentWorldScope {
public:
    explicit CurrentWorldScope(qlr::BaseWorld* world) : m_previous(qlr::BaseWorld::Current())
    {
        if (world)
            world->SetCurrent();
    }
    ~CurrentWorldScope() { qlr::BaseWorld::MakeCurrent(m_previous); }
    CurrentWorldScope(const CurrentWorldScope&) = delete;
    CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

private:
    qlr::BaseWorld* m_previous;
};
