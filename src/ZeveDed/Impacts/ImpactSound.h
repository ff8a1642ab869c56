// A sound source of hits and impacts: a position and whether it deletes
// itself when its sound ends. The impact manager's own sources are made
// without that flag and live until its world goes; one-shot sources made
// with it free themselves. A source that goes while sounds still play from
// it ends them first, so that no sound refers to it afterwards.
#pragma once

#include "math/qlr_vector.h"
#include "sound/qlr_xsoundsource.h"

class ImpactSound : public qlr::XSoundSource {
public:
    explicit ImpactSound(bool autoDelete) : m_autoDelete(autoDelete) {}
    ~ImpactSound() override;
    ImpactSound(const ImpactSound&) = delete;
    ImpactSound& operator=(const ImpactSound&) = delete;

    qlr::Vector3 GetSoundCenter() const override { return m_position; }
    qlr::CStr GetSourceName() const override { return qlr::CStr("ImpactSound"); }
    // A sound of the source ended: a source with the auto-delete flag
    // deletes itself (it must not be used afterwards).
    void OnSoundEnd(qlr::uint soundId) override;

    void SetPosition(const qlr::Vector3& position) { m_position = position; }
    bool IsAutoDelete() const { return m_autoDelete; }

private:
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool m_autoDelete;
};
