// The native part of the campaign's script object (the script class
// "VHCampaign" and the game's campaign extending it): the campaign's custom
// game objects, which the campaign owns and the game's save writes after
// the campaign, in the order they came.
#pragma once

#include <cstddef>

#include "ZeveDed/Shell/CustomObjectSet.h"
#include "script/qlr_instance.h"

class VHCampaign : public qlr::Instance {
public:
    // No class yet: the class object binds the instance once it is built.
    VHCampaign() = default;
    ~VHCampaign() override = default;

    // The caller keeps index below GetObjectCount.
    qlr::Instance* GetObject(std::size_t index) const { return m_objects.Objects()[index]; }
    std::size_t GetObjectCount() const { return m_objects.Count(); }
    CustomObjectSet& GetObjects() { return m_objects; }
    const CustomObjectSet& GetObjects() const { return m_objects; }

    // Deletes every campaign object through its class, first one first;
    // true once none is left.
    bool DeleteObjects();

private:
    CustomObjectSet m_objects;
};
