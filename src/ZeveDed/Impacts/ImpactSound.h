// A sound source of hits and impacts: a position and whether it deletes
// itself when its sound ends. The impact manager's own sources are made
// without that flag and live until its world goes; one-shot sources made
// with it free themselves.
#pragma once

#include "math/qlr_vector.h"

class ImpactSound {
public:
    explicit ImpactSound(bool autoDelete) : m_autoDelete(autoDelete) {}
    virtual ~ImpactSound() = default;
    ImpactSound(const ImpactSound&) = delete;
    ImpactSound& operator=(const ImpactSound&) = delete;

    virtual qlr::Vector3 GetSoundCenter() const { return m_position; }
    virtual const char* GetSourceName() const { return "ImpactSound"; }
    // A sound of the source ended: a source with the auto-delete flag
    // deletes itself (it must not be used afterwards).
    virtual void OnSoundEnd(unsigned soundId);

    void SetPosition(const qlr::Vector3& position) { m_position = position; }
    bool IsAutoDelete() const { return m_autoDelete; }

private:
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool m_autoDelete;
};
