// A preloadable visual object of the static data: the template id of its
// row, the object's file name and, once loaded, the object itself (one
// counted reference the entry holds until it goes).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace qlr {
class Animation;
class VObjectResource;
} // namespace qlr

class PreloadInfo {
public:
    PreloadInfo(std::int32_t id, std::string name) : m_id(id), m_name(std::move(name)) {}
    virtual ~PreloadInfo();
    PreloadInfo(const PreloadInfo&) = delete;
    PreloadInfo& operator=(const PreloadInfo&) = delete;

    std::int32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    bool IsLoaded() const { return m_object != nullptr; }
    // The file name as C text, or null when the entry has none.
    const char* GetFileNameOrNull() const { return m_name.empty() ? nullptr : m_name.c_str(); }
    // Lets go of the held object, when there is one; the entry may load it
    // again later.
    void ReleaseObject();

    // Fetches and keeps the object when none is held and the name is set:
    // in the background unless deferred. A fetch that fails is logged and
    // tried again by the next call.
    virtual void Load(bool deferred);
    // Asks the resource manager for the object in the background when none
    // is held and lets go of it at once: the manager loads it now and finds
    // it again on use; the entry keeps nothing.
    void Preload() const;
    // The held object with a reference added, or, when none is held, the
    // object fetched now and not kept. The caller owns the reference; null
    // when there is none to be had.
    qlr::VObjectResource* GetObject();
    // The same object when it is an animation (null otherwise; nothing is
    // then owed).
    qlr::Animation* GetAnimation();

    // The resource of a file name queued for loading in the background and
    // let go of at once (nothing for an empty name or without a resource
    // manager).
    static void PreloadName(const std::string& name);

protected:
    // The shared steps of an entry's objects: a name and the slot that
    // holds its object. A failed load logs the format with the name.
    static void LoadInto(const std::string& name, qlr::VObjectResource*& slot, bool deferred, const char* failure);
    static void PreloadInto(const std::string& name, const qlr::VObjectResource* slot);
    static qlr::VObjectResource* HandOut(const std::string& name, qlr::VObjectResource* slot);

private:
    std::int32_t m_id;
    std::string m_name;
    qlr::VObjectResource* m_object = nullptr;
};
