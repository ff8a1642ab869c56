#include "ZeveDed/StrategyMap/GuiWorld.h"

#include <algorithm>
#include <strings.h>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/Colorizable.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "world/qlr_camera.h"
#include "world/qlr_entity.h"

namespace strategymap {

namespace {

// The instance flag of a model shown in the preview.
constexpr qlr::uint PreviewInstanceFlag = 4;
constexpr float FieldOfView = 50.0f;

// The preview entities' colours, as their material reads them.
constexpr qlr::FColor FirstColour{0.376701f, 0.555883f, 0.799769f, 1.0f};
constexpr qlr::FColor SecondColour{0.058824f, 0.058824f, 0.058824f, 0.0f};

std::uint32_t Byte(float v)
{
    return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// As the material reads its colour variables: red and blue exchanged.
std::uint32_t Abgr(const qlr::FColor& c)
{
    return (Byte(c.a) << 24) | (Byte(c.b) << 16) | (Byte(c.g) << 8) | Byte(c.r);
}

bool SameName(qlr::CStr a, const std::string& b)
{
    return a.cstr() && strcasecmp(a.cstr(), b.c_str()) == 0;
}

} // namespace

GuiWorld::~GuiWorld()
{
    // Children first: the chained slots hang under the first one.
    for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot) {
        ReleasePending(*slot);
        if (game::Colorizable* entity = slot->entity) {
            entity->SetObject(nullptr, nullptr);
            entity->RemoveFromHierarchy();
            RemoveEntity(entity);
            delete entity;
        }
    }
    m_slots.clear();
}

void GuiWorld::Setup(qlr::RenderTargetWidget* widget)
{
    Create(qlr::CStr(""), qlr::AAB(-8000.0f, -8000.0f, -100.0f, 8000.0f, 8000.0f, 2000.0f),
           qlr::Vector3(8000.0f, 8000.0f, 4000.0f), 4, nullptr, true);
    EnableBackgroundPreserve(true);
    SetCurrent();
    SetCameraType(0, qlr::PROJ_PERSPECTIVE);
    SetCameraVerticalFOV(0, FieldOfView);
    SetWorldLight(qlr::FColor{0.3f, 0.3f, 0.3f, 1.0f}, qlr::FColor{0.7f, 0.7f, 0.7f, 1.0f},
                  qlr::FColor{0.7f, 0.7f, 0.7f, 1.0f}, qlr::Vector3(0.3f, 0.3f, -0.7f), 1.0f, true);
    if (widget)
        widget->SetWorld(this, 0, nullptr);
    FitCamera(qlr::Vector3(320.0f, 320.0f, 320.0f));
    if (widget) {
        const qlr::Vector2 size = widget->GetSize();
        if (size.x > 0.0f)
            SetCameraVerticalFOV(0, size.y / size.x * FieldOfView);
    }
    m_fitIndex = -1;
}

void GuiWorld::FitCamera(const qlr::Vector3& extent)
{
    float m = 0.0f;
    for (int k = 0; k < 3; ++k)
        m = std::max(m, extent[k]);
    const float d = FitDistance(m);
    qlr::Matrix43 camera(true);
    camera.SetAngles(qlr::Vector3(0.0f, 30.0f, 0.0f));
    camera[3] = camera[0] * -d;
    camera.SetAngles(qlr::Vector3(0.0f, -30.0f, 0.0f));
    SetCamera(0, camera);
}

void GuiWorld::AddSlots(int count, bool chain)
{
    // The entities join the world current at their making: this one.
    CurrentWorldScope scope(this);
    for (int i = 0; i < count; ++i) {
        auto* entity = new game::Colorizable(nullptr, nullptr);
        AddEntity(entity);
        entity->SetVariableColors(Abgr(FirstColour), Abgr(SecondColour));
        entity->Update();
        if (chain && !m_slots.empty())
            m_slots.front().entity->AddChild(entity, qlr::uint(-1));
        m_slots.push_back(Slot{entity, nullptr, false, -1});
    }
}

GuiWorld::Slot* GuiWorld::At(int index)
{
    return index >= 0 && index < int(m_slots.size()) ? &m_slots[size_t(index)] : nullptr;
}

const GuiWorld::Slot* GuiWorld::At(int index) const
{
    return index >= 0 && index < int(m_slots.size()) ? &m_slots[size_t(index)] : nullptr;
}

void GuiWorld::ReleasePending(Slot& slot)
{
    if (slot.pending) {
        slot.pending->Release();
        slot.pending = nullptr;
    }
}

void GuiWorld::SetSlotModel(int index, const CGuiObjectTemplate* record, const qlr::Vector3& origin, bool fit)
{
    Slot* slot = At(index);
    if (!slot)
        return;
    slot->entity->SetOrigin(origin);
    if (record ? slot->hasRecord && slot->recordId == record->ID : !slot->hasRecord)
        return;
    if (record && slot->pending && SameName(slot->pending->GetName(), record->Model))
        return;
    ReleasePending(*slot);
    if (record && qlr::g_pResources) {
        qlr::VObjectResource* made =
            qlr::g_pResources->GetVObject(qlr::CStr(record->Model.c_str()), qlr::VOBJ_ASYNC);
        slot->pending = dynamic_cast<qlr::VObject*>(made);
        if (made && !slot->pending)
            made->Release();
    }
    if (record || !fit) {
        slot->hasRecord = record != nullptr;
        slot->recordId = record ? record->ID : -1;
    }
    if (fit)
        m_fitIndex = index;
    PollSlot(index);
}

void GuiWorld::PollSlot(int index)
{
    Slot* slot = At(index);
    if (!slot)
        return;
    game::Colorizable* entity = slot->entity;
    if (qlr::VObject* model = slot->pending) {
        if (model->IsLoading())
            return;
        entity->SetObject(model, nullptr);
        if (qlr::VObjectInstance* instance = entity->GetInstance())
            instance->SetFlags(PreviewInstanceFlag);
        if (index == m_fitIndex) {
            const qlr::AAB& box = model->GetBoundingBox();
            FitCamera(box.max - box.min);
            m_fitIndex = -1;
        }
        ReleasePending(*slot);
        entity->SetVisible(true);
        entity->Update();
        return;
    }
    if (!entity->GetInstance() || slot->hasRecord)
        return;
    entity->SetVisible(false);
    entity->SetObject(nullptr, nullptr);
}

void GuiWorld::SpinAll(float seconds)
{
    m_spinAngle += seconds * SpinSpeed;
    qlr::Matrix43 turn(true);
    turn.SetAngles(qlr::Vector3(0.0f, 0.0f, m_spinAngle));
    for (int i = 0; i < int(m_slots.size()); ++i) {
        PollSlot(i);
        game::Colorizable* entity = m_slots[size_t(i)].entity;
        const qlr::VObject* object = entity->GetVObject();
        if (!object)
            continue;
        // The model's centre stays where the entity is: it turns about it.
        const qlr::AAB& box = object->GetBoundingBox();
        const qlr::Vector3 centre = (box.min + box.max) * 0.5f;
        qlr::Matrix43 matrix = turn;
        matrix[3] = (turn[0] * centre.x + turn[1] * centre.y + turn[2] * centre.z) * -1.0f;
        entity->SetMatrix(matrix);
        entity->Update();
    }
}

void GuiWorld::SpinFirst(float seconds)
{
    m_spinAngle += seconds * SpinSpeed;
    if (!m_slots.empty()) {
        game::Colorizable* first = m_slots.front().entity;
        first->SetAngles(qlr::Vector3(0.0f, m_spinAngle, 0.0f));
        first->Update();
    }
    for (int i = 0; i < int(m_slots.size()); ++i)
        PollSlot(i);
}

game::Colorizable* GuiWorld::GetSlotEntity(int index) const
{
    const Slot* slot = At(index);
    return slot ? slot->entity : nullptr;
}

qlr::VObject* GuiWorld::GetPendingModel(int index) const
{
    const Slot* slot = At(index);
    return slot ? slot->pending : nullptr;
}

bool GuiWorld::GetShownRecord(int index, std::int32_t& id) const
{
    const Slot* slot = At(index);
    if (!slot || !slot->hasRecord)
        return false;
    id = slot->recordId;
    return true;
}

} // namespace strategymap
