// What the sky dome tells its event handler (SkyDomeRenderer::
// SetSkyEventHandler); a plain sky event carries no data.
#pragma once
#include "core/qlr_item.h"

namespace qlr {

class QLR_API SkyEvent : public Event {
    QLR_TYPE_INFO(SkyEvent, Event, 0u)
public:
    SkyEvent() = default;
};

} // namespace qlr
