// The game as the radar, its icons and the marker overlay ask it: entities
// described by their serials (side, owner, position, range and kind), the
// pairs the AI tracks or finds hostile, and the radar icons the markers ask
// for, handed to a pool the test gives.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudRadarIcons.h"
#include "ZeveDed/HUD/HudRadarServices.h"
#include "world/qlr_entity.h"

class RadarGameFake : public HudMarkerHost, public HudRadarServices {
public:
    struct Info {
        Side side = SIDE_OTHER;
        int owner = 2;
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        // Half the bounding box on each axis.
        float extent = 0.0f;
        float heading = 0.0f;
        float radarRange = 0.0f;
        float health = 1.0f;
        bool hasAI = true;
        int buildingState = -1;
        bool hidden = false;
        bool carrierUnit = false;
        bool naval = false;
        bool character = false;
        bool rizir = false;
        int slot = -1;
        std::string radarImage;
        bool inReach = false;
        // Where its HUD point projects (x, y pixels, z depth).
        qlr::Vector3 hudPoint{640.0f, 360.0f, 0.5f};
    };

    Info& Of(const qlr::Entity& e) { return infos[e.GetSerial()]; }
    const Info* Find(const qlr::Entity* e) const
    {
        auto found = e ? infos.find(e->GetSerial()) : infos.end();
        return found == infos.end() ? nullptr : &found->second;
    }
    static std::pair<unsigned, unsigned> Pair(const qlr::Entity* a, const qlr::Entity* b)
    {
        return {a ? a->GetSerial() : 0u, b ? b->GetSerial() : 0u};
    }

    // HudMarkerHost
    Side GetOwnerSide(const qlr::Entity* e) const override
    {
        const Info* i = Find(e);
        return i ? i->side : SIDE_NONE;
    }
    bool IsStatic(const qlr::Entity* e) const override { return e && statics.count(e->GetSerial()); }
    qlr::Vector3 GetHudPoint(const qlr::Entity* e) const override
    {
        const Info* i = Find(e);
        return i ? i->hudPoint : qlr::Vector3(0, 0, 2);
    }
    qlr::IWidgetManager* GetWidgets() override { return widgets; }
    qlr::Widget* GetMarkerParent() override { return nullptr; }
    void SetRadarIcon(qlr::Entity* e, bool shown) override
    {
        if (!icons)
            return;
        if (shown)
            icons->Add(e);
        else if (HudRadarIcon* icon = icons->Find(e))
            icons->Remove(icon);
    }
    bool HasRadarIcon(const qlr::Entity* e) const override { return icons && icons->Find(e); }

    // HudRadarServices
    bool IsActive() const override { return active; }
    bool IsMapShown() const override { return mapShown; }
    qlr::Entity* GetCurrentUnit() const override { return current; }
    qlr::Entity* GetControlledEntity() const override { return controlled; }
    qlr::Vector3 GetPosition(const qlr::Entity* e) const override
    {
        const Info* i = Find(e);
        return i ? i->position : qlr::Vector3(0, 0, 0);
    }
    Bounds GetBounds(const qlr::Entity* e) const override
    {
        const Info* i = Find(e);
        Bounds b;
        if (i) {
            const qlr::Vector3 d(i->extent, i->extent, i->extent);
            b.min = i->position - d;
            b.max = i->position + d;
        }
        return b;
    }
    float GetHeading(const qlr::Entity* e) const override { return Find(e) ? Find(e)->heading : 0.0f; }
    float GetRadarRange(const qlr::Entity* e) const override { return Find(e) ? Find(e)->radarRange : 0.0f; }
    float GetHealth(const qlr::Entity* e) const override { return Find(e) ? Find(e)->health : 0.0f; }
    bool HasAI(const qlr::Entity* e) const override { return Find(e) && Find(e)->hasAI; }
    bool Tracks(const qlr::Entity* w, const qlr::Entity* e) const override { return tracked.count(Pair(w, e)) != 0; }
    bool IsHostile(const qlr::Entity* w, const qlr::Entity* e) const override
    {
        return hostile.count(Pair(w, e)) != 0;
    }
    int GetOwnerId(const qlr::Entity* e) const override { return Find(e) ? Find(e)->owner : -1; }
    bool IsActiveOpponent(const qlr::Entity* e) const override { return GetOwnerSide(e) == SIDE_OTHER; }
    int GetBuildingState(const qlr::Entity* e) const override { return Find(e) ? Find(e)->buildingState : -1; }
    bool IsHiddenFromRadar(const qlr::Entity* e) const override { return Find(e) && Find(e)->hidden; }
    void OnSighted(qlr::Entity* e) override { sightings.push_back(e->GetSerial()); }
    bool HasHudMarker(const qlr::Entity* e) const override { return e && !markerless.count(e->GetSerial()); }
    bool IsCarrierUnit(const qlr::Entity* e) const override { return Find(e) && Find(e)->carrierUnit; }
    bool IsNavalVehicle(const qlr::Entity* e) const override { return Find(e) && Find(e)->naval; }
    bool IsCharacter(const qlr::Entity* e) const override { return Find(e) && Find(e)->character; }
    bool IsRizir(const qlr::Entity* e) const override { return Find(e) && Find(e)->rizir; }
    int GetCarrierSlot(const qlr::Entity* e) const override { return Find(e) ? Find(e)->slot : -1; }
    std::string GetRadarImage(const qlr::Entity* e) const override { return Find(e) ? Find(e)->radarImage : ""; }
    qlr::Entity* GetLockCandidate() const override { return candidate; }
    qlr::Entity* GetLockTarget(bool& complete) const override
    {
        complete = lockComplete;
        return lockTarget;
    }
    bool IsWithinWeaponReach(const qlr::Entity* e) const override { return Find(e) && Find(e)->inReach; }
    ArcState GetArcState() const override { return arc; }

    std::map<unsigned, Info> infos;
    std::set<std::pair<unsigned, unsigned>> tracked, hostile;
    std::set<unsigned> markerless, statics;
    std::vector<unsigned> sightings;
    qlr::IWidgetManager* widgets = nullptr;
    HudRadarIcons* icons = nullptr;
    bool active = true;
    bool mapShown = false;
    qlr::Entity* current = nullptr;
    qlr::Entity* controlled = nullptr;
    qlr::Entity* candidate = nullptr;
    qlr::Entity* lockTarget = nullptr;
    bool lockComplete = false;
    ArcState arc;
};
