// Run-time tables a session builds from the static data: the animation and
// component preloads by row, the debris by object type, and the names of
// the surface kinds. Used from the main thread only (where the memory
// manager's flushes run too).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/PreloadComponent.h"
#include "ZeveDed/Shell/PreloadInfo.h"
#include "common/qlr_refcount.h"

class DataTemplateStore;

// One row of the debris table.
struct DebrisInfo {
    int32_t objectTypeId = 0;
    int32_t componentId = 0;
    float remain = 0.0f;
};

// On the memory manager's flush list while it exists.
class SessionTables : public qlr::FlushableObject {
public:
    static constexpr unsigned SurfaceCount = 18;

    SessionTables();
    ~SessionTables() override;
    SessionTables(const SessionTables&) = delete;
    SessionTables& operator=(const SessionTables&) = delete;

    // Gives back the storage the tables do not use, at any level: the
    // entries stay until the session's end.
    void Flush(unsigned level) override;

    // The session's start: the animation preloads, the debris rows and
    // the component preloads (a row marked Preload loaded at once; each
    // table emptied first, so a second session keeps one entry a row) and
    // the surface names.
    void PreloadSession(const DataTemplateStore* store);
    // The session's end: the animation preloads, the debris and the
    // component preloads (with their objects) go; the surface names stay.
    void FreeSessionPreloads();

    // The preload entry of an Animation row; null when the key is absent.
    // Valid until the next free.
    PreloadInfo* FindAnimationPreload(int32_t animationId) const;
    size_t GetAnimationPreloadCount() const { return m_animations.size(); }
    // The preload entry of a Component row; null when the key is absent.
    // Valid until the next free.
    PreloadComponent* FindPreloadInfo(int32_t componentId) const;
    size_t GetComponentPreloadCount() const { return m_components.size(); }

    // Adds or replaces the debris entry of a row.
    void SetDebris(int32_t rowId, const DebrisInfo& info) { m_debris[rowId] = info; }
    size_t GetDebrisCount() const { return m_debris.size(); }
    // One of the entries of that object type, drawn with the game's random
    // generator, in row order; null when none has it.
    const DebrisInfo* PickDebris(int32_t objectTypeId) const;

    // The name of a surface kind; null at or beyond the table's size.
    const char* GetSurfaceName(unsigned index) const;

private:
    std::map<int32_t, std::unique_ptr<PreloadInfo>> m_animations;
    std::map<int32_t, DebrisInfo> m_debris;
    std::map<int32_t, std::unique_ptr<PreloadComponent>> m_components;
    std::vector<std::string> m_surfaceNames;
};

// The process's tables.
SessionTables& GetSessionTables();
