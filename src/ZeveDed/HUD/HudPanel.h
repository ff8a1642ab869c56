// A panel of the heads-up display made from a CameraHud record: it loads the
// record's layout as its own root (hidden), answers whether it was made from
// a record of an id, and tells the camera six record apart, whose panel
// keeps the path marker hidden. The HUD object selects one panel at a time
// by the current camera's id and hands it the controlled unit's readings
// through the operations below; a panel of this base shows the layout as it
// stands and draws no readings, which the unit status panel derived from it
// does.
#pragma once

#include "ZeveDed/Shell/HUDWidgetEventHandler.h"

namespace qlr {
class Entity;
class IWidgetManager;
} // namespace qlr

struct CCameraHudTemplate;
class UnitReadout;

class HudPanel : public HUDWidgetEventHandler {
public:
    explicit HudPanel(qlr::IWidgetManager* widgets) : HUDWidgetEventHandler(ID_STATUS_PANEL), m_widgets(widgets) {}
    ~HudPanel() override;

    // Remembers the record, then loads its layout; false when the layout
    // does not load (the panel keeps the record and no widgets).
    virtual bool LoadFromTemplate(const CCameraHudTemplate& record);
    bool HasTemplateId(int id) const { return m_hasRecord && m_recordId == id; }
    int GetTemplateId() const { return m_hasRecord ? m_recordId : -1; }
    bool IsCameraSix() const { return m_cameraSix; }
    // Destroys the root with its children.
    void Clear() override;
    void Show(bool visible) override;

    // The controlled unit's readings.
    virtual void SetUnitValues(const UnitReadout&, int, bool) {}
    virtual void SetMotionValues(float, float, float, float, float, float, float, float) {}
    virtual void SetNavalValues(float, float, float, float, float) {}
    virtual void SetWeapon(qlr::Entity*, const char*, int) {}
    virtual bool HasWeaponSlotMarkers() const { return false; }
    virtual void UpdateWeaponSlotLevels(qlr::Entity*) {}
    virtual void OnUnitChanged(qlr::Entity*) {}
    // Power and weapon-angle indicators, and the engines and steering.
    virtual void SnapIndicators() {}
    virtual void SnapNavalIndicators() {}
    virtual void RefreshTexts() {}
    virtual void Reset() {}

protected:
    qlr::IWidgetManager* m_widgets;
    int m_recordId = -1;
    bool m_hasRecord = false;
    bool m_cameraSix = false;
};
