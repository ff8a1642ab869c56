// The preload entry of a Component row: its object, and beside it the
// row's alternative object (a wreck's or a building site's model, may be
// unnamed) and the ID of the row's impact set.
#pragma once

#include <cstdint>
#include <string>

#include "ZeveDed/Shell/PreloadInfo.h"

class PreloadComponent : public PreloadInfo {
public:
    PreloadComponent(std::int32_t id, std::string name, std::string altName, std::int32_t impactId)
        : PreloadInfo(id, std::move(name)), m_altName(std::move(altName)), m_impactId(impactId)
    {
    }
    ~PreloadComponent() override;

    const std::string& GetAltName() const { return m_altName; }
    std::int32_t GetImpactId() const { return m_impactId; }
    bool IsAltLoaded() const { return m_altObject != nullptr; }

    // The object, then the alternative one, fetched and kept as the entry
    // loads its object.
    void Load(bool deferred) override;
    // The alternative object queued for loading and let go of at once.
    void PreloadAlt() const;
    // The alternative object as GetObject hands out the object: the held
    // one with a reference added, else fetched now and not kept; null
    // without an alternative name.
    qlr::VObjectResource* GetAltObject();

private:
    std::string m_altName;
    qlr::VObjectResource* m_altObject = nullptr;
    std::int32_t m_impactId;
};
