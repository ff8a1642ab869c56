// Occlusion queries: how many pixels of a small camera-facing square at a
// point of the world pass the depth test, per view (0 to 31). A caller asks
// GetResult every frame; the first answer is -1 and requests the slot, the
// world's next RenderOcclusionQueries for that view issues it, and a later
// GetResult reads the count without waiting for the device and requests the
// slot again, so the count it sees is one or more frames old.
//
// A query is a script instance of the class "OcclusionQuery" so that scripts
// can hold it. Scripts may keep a query after it was destroyed: the memory
// of a destroyed query is therefore never given back while the process runs
// but kept, marked dead, for a query made once no script names the dead
// one any more (so that a kept handle never reaches the new query); every
// operation on a dead query does nothing and answers the neutral result,
// and FromInstance tells live queries from anything else a script hands
// in.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

namespace qlr {

class BaseWorld;
class Class;
class RenderQuery;

class QLR_API OcclusionQuery : public Instance {
public:
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint NUM_VIEWS = 32;
    // The square is never drawn larger than this.
    static constexpr float MAX_DRAW_SIZE = 2.0f;
    // Bytes of the saved form.
    static constexpr uint SAVED_SIZE = 338;

    enum SlotState : int {
        STATE_IDLE = 0,
        STATE_REQUESTED = 1,
        STATE_ISSUED = 2,
    };

    struct Slot {
        int state = STATE_IDLE;
        int result = -1;
        RenderQuery* query = nullptr; // the device query, made on first issue
    };

    // The script class "OcclusionQuery" the queries are instances of; null
    // while the scripts declare none (queries then have no script class).
    // Hides the instance's own class member inside this class's scope.
    static Class* m_pClass;

    // All slots idle with result -1 and no device query. Not in the world's
    // set: BaseWorld::CreateOcclusionQuery makes and files queries.
    OcclusionQuery(BaseWorld* world, const Vector3& position, float size);
    // Copies the fields and the 32 slots (device queries included: the copy
    // is for saving and inspection, not for issuing beside the original).
    OcclusionQuery(const OcclusionQuery& other);
    OcclusionQuery& operator=(const OcclusionQuery& other);
    // Releases the device queries that are still held.
    ~OcclusionQuery() override;

    // A query that belongs to no world, for loading a saved one.
    static OcclusionQuery* CreateForLoad();
    // The live query at that address, or null for a destroyed query or
    // anything that is not a query.
    static OcclusionQuery* FromInstance(const Instance* instance);

    // The newest pixel count known for the view, or -1 (see the file
    // comment). -1 for a view outside 0 to 31 or a destroyed query.
    int GetResult(uint view);
    // The slot's state is "requested".
    bool NeedUpdate(uint view) const;
    // Issues the slot's query when requested: the square is drawn with the
    // states RenderOcclusionQueries set up, between the begin and the end
    // of the device query.
    void Update(uint view);
    // Gives back the device queries, leaves the world and dies (see the file
    // comment); nothing for a query already destroyed.
    void Destroy();
    // A script "delete" destroys the query the same way.
    void Delete() override;

    void SetPosition(const Vector3& position);
    void SetPositionSize(const Vector3& position, float size);
    const Vector3& GetPosition() const { return m_Position; }
    float GetSize() const { return m_fSize; }
    BaseWorld* GetWorld() const { return m_pWorld; }
    bool IsDestroyed() const { return m_bDestroyed; }
    // The slot of the view (slot 0 for a view outside 0 to 31).
    const Slot& GetSlot(uint view) const { return m_Slots[view < NUM_VIEWS ? view : 0]; }

    // Position (tag 13), size (tag 10), then for each slot its result (tag
    // 8) and state (tag 9): 338 bytes. Device queries are not saved.
    void Serialize(SerializeOutputAdapter& out) override;
    // Reads that form. A short read fails the adapter and leaves the query
    // as it was; a saved "issued" state comes back "requested" (its device
    // query is gone), and a state outside 0 to 2 comes back idle.
    void Serialize(SerializeInputAdapter& in) override;

private:
    friend class BaseWorld;

    // For loading: no world, position 0, size 1, all slots idle.
    OcclusionQuery();

    // Takes the memory of a dead query no script names when there is one,
    // else allocates.
    static OcclusionQuery* Make(BaseWorld* world, const Vector3& position, float size);
    void ReleaseDeviceQueries();
    void Register();

    BaseWorld* m_pWorld = nullptr;
    Vector3 m_Position = Vector3(0.0f, 0.0f, 0.0f);
    float m_fSize = 1.0f;
    Slot m_Slots[NUM_VIEWS];
    bool m_bDestroyed = false;
};

} // namespace qlr
