// What a hangar holds: the content id it was built for, its bay set (made
// on demand, none in edit mode) and the doors it built as its children. The
// doors are tracked: one that went with its world reads as gone.
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/Entities/Parts/HangarBaySet.h"
#include "ZeveDed/Entities/TrackingLink.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class Door2;
class GameEntity;

class HangarContent {
public:
    HangarContent() = default;
    ~HangarContent();
    HangarContent(const HangarContent&) = delete;
    HangarContent& operator=(const HangarContent&) = delete;

    int GetContentId() const { return m_contentId; }
    void SetContentId(int id) { m_contentId = id; }
    HangarBaySet* GetBay() const { return m_bay.get(); }
    // The hangar's bay set, made for it when it has none.
    HangarBaySet& MakeBay(GameEntity& hangar);
    // The doors still there, in the order they were added.
    std::vector<Door2*> GetDoors() const;
    void AddDoor(Door2* door);

    // The bay set goes, every child door is deleted, the list is emptied.
    void Release();

    // The record: the number of doors and a reference each, whether there
    // is a bay set and then its content id and its own record.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // A record read whole before it is taken.
    struct Saved {
        std::vector<Door2*> doors;
        int contentId = -1;
        // A new set of the hangar that read its own record; none when the
        // record has no bay set.
        std::unique_ptr<HangarBaySet> bay;
    };
    // Reads the record into saved, a bay set of its own made for the
    // hangar to read the set's record: false (the adapter's error set)
    // when it cannot be read.
    static bool Read(qlr::SerializeInputAdapter& in, GameEntity& hangar, Saved& saved);
    // The saved doors and bay set replace the content's.
    void Take(Saved&& saved);

private:
    int m_contentId = -1;
    std::unique_ptr<HangarBaySet> m_bay;
    std::vector<std::unique_ptr<TrackingRef<Door2>>> m_doors;
};

} // namespace game
