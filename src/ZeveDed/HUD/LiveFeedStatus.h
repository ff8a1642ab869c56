// What the live feed's status panel reads of the game each frame: the
// subject the player looks at (the slot of the current assembly, the time
// warp, the effective record's health, energy and equipment, the carrier's
// energy, arrival time and defences), the mission time, the barque's
// voyage, the resources and production, and the current objective's text.
#pragma once

#include <string>
#include <vector>

// One piece of the subject's equipment.
struct LiveFeedItem {
    // The template's kind: 1 takes the first place, 2 the second, any
    // other the third.
    int kind = 0;
    // A weapon or a gear item whose template flag is clear.
    bool listed = false;
    // The template's icon (an image of "set:vhgui_quellar" named
    // "Icon40..." gives the small "Icon28..." one) and display name.
    std::string icon;
    std::string name;
    int count = 0;
    // -1: unlimited.
    int capacity = 0;
    float fraction = 0.0f;
    bool percent = false;
};

// One of the carrier's weapons, by its template index (0 to 4 hold turret
// places).
struct LiveFeedTurret {
    int index = -1;
    std::string icon;
    int count = 0;
    int capacity = 0;
};

struct LiveFeedSubject {
    // The current assembly's slot (0 carrier, 1-8 units, 9 the carrier
    // mirror), -1 without one.
    int slot = -1;
    bool timeWarp = false;
    float carrierEnergy = 0.0f;
    float arrivalSeconds = 0.0f;
    float health = 0.0f;
    float energy = 0.0f;
    bool destroyed = false;
    std::vector<LiveFeedItem> equipment;
    std::vector<LiveFeedTurret> turrets;
    bool dronesAvailable = false, dronesOut = false;
    bool viewDroneAvailable = false, viewDroneOut = false;
    bool hammerheadAvailable = false;
    std::string hammerheadIcon;
    float missionSeconds = 0.0f;
    float hoursPerDay = 24.0f;
    // The barque under way, and its share of the voyage from the
    // stockpile to the carrier (0..1).
    bool barqueSailing = false;
    float barqueShare = 1.0f;
    bool hasProduction = false;
    float resources = 0.0f;
    float resourcesLimit = 0.0f;
    float production = 0.0f;
    std::string objective;
};

class LiveFeedStatus {
public:
    virtual ~LiveFeedStatus() = default;
    virtual void DescribeSubject(LiveFeedSubject& subject) const = 0;
};
