// Events a world sends to its world event handler while it is drawn (made on
// the stack, handed over by reference, never queued), and the progress
// event a loading world sends through the engine.
#pragma once
#include "core/qlr_item.h"

namespace qlr {

class BaseWorld;
class Pipeline;

enum RenderType : int {
    RENDER_NONE = 0,
    RENDER_NORMAL = 1,
    RENDER_CAMERA_TARGET = 2,
    RENDER_REFLECTION = 3,
    RENDER_ENVMAP = 4,
    RENDER_WIREFRAME = 101,
};

class QLR_API WorldEvent : public Event {
    QLR_TYPE_INFO(WorldEvent, Event, TYPEID_WORLDEVENT)
public:
    WorldEvent(BaseWorld* world, uint camera, RenderType type, Pipeline* pipeline)
        : m_pWorld(world), m_iCamera(camera), m_RenderType(type), m_pPipeline(pipeline)
    {
    }
    WorldEvent(const WorldEvent&) = default;
    WorldEvent& operator=(const WorldEvent&) = default;

    BaseWorld* GetWorld() const { return m_pWorld; }
    uint GetCamera() const { return m_iCamera; }
    RenderType GetRenderType() const { return m_RenderType; }
    Pipeline* GetPipeline() const { return m_pPipeline; }

private:
    BaseWorld* m_pWorld;
    uint m_iCamera;
    RenderType m_RenderType;
    Pipeline* m_pPipeline;
};

#define QLR_WORLD_EVENT(Name, Id)                                                                                   \
    class QLR_API Name : public WorldEvent {                                                                        \
        QLR_TYPE_INFO(Name, WorldEvent, Id)                                                                         \
    public:                                                                                                         \
        Name(BaseWorld* world, uint camera, RenderType type, Pipeline* pipeline)                                    \
            : WorldEvent(world, camera, type, pipeline)                                                             \
        {                                                                                                           \
        }                                                                                                           \
    };

QLR_WORLD_EVENT(WorldBeforeRenderEvent, TYPEID_WORLDBEFORERENDEREVENT)
QLR_WORLD_EVENT(WorldAfterRenderEvent, TYPEID_WORLDAFTERRENDEREVENT)
QLR_WORLD_EVENT(WorldAfterVisibilityEvent, TYPEID_WORLDAFTERVISIBILITYEVENT)
QLR_WORLD_EVENT(WorldOnRenderEvent, TYPEID_WORLDONRENDEREVENT)
#undef QLR_WORLD_EVENT

// Sent after the post-process chain; its render type is 0.
class QLR_API WorldAfterPostProcessEvent : public WorldEvent {
    QLR_TYPE_INFO(WorldAfterPostProcessEvent, WorldEvent, TYPEID_WORLDAFTERPOSTPROCESSEVENT)
public:
    WorldAfterPostProcessEvent(BaseWorld* world, uint camera, Pipeline* pipeline)
        : WorldEvent(world, camera, RENDER_NONE, pipeline)
    {
    }
};

// A loading world's progress: the world, a progress value and the
// milliseconds since the previous report.
class QLR_API LoadWorldProgressEvent : public Event {
    QLR_TYPE_INFO(LoadWorldProgressEvent, Event, TYPEID_LOADWORLDPROGRESSEVENT)
public:
    LoadWorldProgressEvent(BaseWorld* world, uint progress, uint milliseconds)
        : m_pWorld(world), m_iProgress(progress), m_iMilliseconds(milliseconds)
    {
    }
    BaseWorld* m_pWorld;
    uint m_iProgress;
    uint m_iMilliseconds;
};

} // namespace qlr
