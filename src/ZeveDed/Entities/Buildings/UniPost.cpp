#include "ZeveDed/Entities/Buildings/UniPost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/IslandPostChain.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

IslandPostChain& PostIsland()
{
    return IslandPostChain::Get();
}

// The post-type row of the ID; a row whose ID is -1 counts as none.
const CBuildingUniPostTemplate* PostTypeRow(int type)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CBuildingUniPostTemplateList* list = store ? store->GetBuildingUniPostList() : nullptr;
    const CBuildingUniPostTemplate* row = list ? list->GetById(type) : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

} // namespace

UniPost::UniPost(const qlr::Class* cls, const qlr::EntitySource* source) : Building(cls, source)
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
}

UniPost::~UniPost()
{
    // The chain never keeps a post that is gone.
    PostIsland().RemovePost(this);
}

bool UniPost::IsEditing() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world && world->IsEditMode();
}

void UniPost::InitFromSource(const qlr::EntitySource* source)
{
    Building::InitFromSource(source);
    if (source) {
        m_purposeFlags = std::uint32_t(source->GetIntDef(qlr::CStr("purpose"), 0));
        // The order is saved in one byte: a value outside it would come
        // back changed from a saved game, so it is brought into it here.
        const int read = source->GetIntDef(qlr::CStr("order"), 0);
        const int order = std::clamp(read, 0, int(MaxOrder));
        if (order != read)
            qlr::LogSeamF(3, "!!! %s: \"order\" %d out of range, clamped to %d", GetSourceName().cstr(), read, order);
        m_order = std::uint32_t(order);
        m_radius = source->GetFloatDef(qlr::CStr("radius"), 0.0f);
    }
    if (!IsEditing() && !IsSaveLoading())
        PostIsland().AddPost(this);
}

void UniPost::OnDelete()
{
    Building::OnDelete();
    if (!IsEditing())
        PostIsland().RemovePost(this);
}

void UniPost::OnComplexEnabled()
{
    InteractiveEntity::OnComplexEnabled();
    SetFlags(qlr::TFL_SOLID | qlr::TFL_ACTIVE);
    SetEventMask(qlr::EV_INIT | qlr::EV_FRAME);
}

void UniPost::OnComplexDisabled(bool flag)
{
    InteractiveEntity::OnComplexDisabled(flag);
    ClearFlags(qlr::TFL_SOLID | qlr::TFL_ACTIVE);
    ClearEventMask(qlr::EV_INIT | qlr::EV_FRAME);
}

void UniPost::Use(GameEntity* user, bool flag)
{
    InteractiveEntity::Use(user, flag);
    if (!flag)
        return;
    SetPendingOwner(user ? user->GetPlayer() : nullptr);
    if (HasPurposeFlags(UseActivates)) {
        InteractiveEntity* holder = ActivationHolder();
        StartActivationFor(holder->m_useRate > 0.0f ? 1.0f / holder->m_useRate : 0.0f);
    }
}

InteractiveEntity* UniPost::ActivationHolder()
{
    auto* activator = dynamic_cast<InteractiveEntity*>(GetActivator());
    return activator ? activator : this;
}

void UniPost::GetLabel(char* text, std::size_t size)
{
    if (!text || size == 0)
        return;
    static constexpr struct {
        std::uint32_t bit;
        const char* word;
    } words[6] = {{UseActivates, "H"},   {DoneWhenBuilt, "B"}, {DoneWhenDestroyed, "D"},
                  {Scram, "scram"}, {Complemented, "comp"}, {Uncovered, "unc"}};
    const char* shown[6];
    for (int i = 0; i < 6; ++i)
        shown[i] = HasPurposeFlags(words[i].bit) ? words[i].word : "   ";
    std::snprintf(text, size, "idx%d r%0.0f - %s %s %s - %s %s %s", int(m_order), double(m_radius), shown[0],
                  shown[1], shown[2], shown[3], shown[4], shown[5]);
}

int UniPost::SetEntityStyle(int id)
{
    InteractiveEntity::SetEntityStyle(id);
    if (!GetBuildingRow())
        return id;
    int type = 0;
    const bool island = PostIsland().GetUniPostType(type);
    if (!island)
        type = 0;
    std::uint32_t purpose = 0;
    if (!IsSaveLoading() && island && PostIsland().GetUniPostPurpose(purpose))
        m_purposeFlags = purpose;
    m_purposeFlags = type == ScramType ? (m_purposeFlags | Scram) : (m_purposeFlags & ~Scram);
    const CBuildingUniPostTemplate* row = PostTypeRow(type == 0 ? 1 : type);
    if (!row)
        return id;
    InteractiveEntity::SetEntityStyle(row->Style);
    return row->Style;
}

const CComponentTemplate* UniPost::SetUniPostType(int type, std::uint32_t flags)
{
    DestroyPhysics();
    const CBuildingUniPostTemplate* row = PostTypeRow(type);
    std::uint32_t purpose = 0;
    if (PostIsland().GetUniPostPurpose(purpose))
        m_purposeFlags = purpose;
    if (!row)
        return nullptr;
    InteractiveEntity::SetEntityStyle(row->Style);
    Building::ApplyModel(row->ModelRef, flags);
    return row->ModelRef;
}

float UniPost::DistanceOutsideRadius(const qlr::Vector3& point) const
{
    const qlr::Vector3 at = IGetMatrix().m[3];
    const qlr::Vector3 d = point - at;
    const float distance = d.Length();
    return distance < m_radius ? 0.0f : distance - m_radius;
}

qlr::Vector3 UniPost::GetApproachPoint()
{
    const qlr::Matrix43& matrix = IGetMatrix();
    return matrix.m[3] + matrix.m[0] * (0.75f * ActivationHolder()->m_useDistance);
}

UniPost* UniPost::GetNextPost() const
{
    return dynamic_cast<UniPost*>(m_nextPost.Get());
}

void UniPost::SetNextPost(UniPost* next)
{
    m_nextPost.Set(next);
}

// ---------------------------------------------------------------------------
// Completion

void UniPost::Complete(bool success)
{
    m_purposeFlags |= Complemented;
    if (!success)
        m_purposeFlags |= Failed;
    PostIsland().OnPostCompleted(this);
    m_radius = 0.0f;
}

void UniPost::RaisePostEvent(int kind)
{
    IslandPostChain& chain = PostIsland();
    IslandBuildingGame::Get().RaiseUniPostEvent(this, kind, chain.CountOpenPosts(), chain.CountPosts());
}

void UniPost::OnBuilt(qlr::Instance* player, bool notify)
{
    if (HasPurposeFlags(DoneWhenBuilt))
        Complete(true);
    Building::OnBuilt(player, notify);
}

void UniPost::OnHacked(qlr::Instance* player, bool notify)
{
    // A post taken over counts as built: "OnBuilt" runs, not "OnHack".
    Building::OnBuilt(player, notify);
    RaisePostEvent(EventHacked);
}

void UniPost::OnActivationFinished()
{
    Building::OnActivationFinished();
    Complete(true);
}

void UniPost::OnDestroyed()
{
    Complete(HasPurposeFlags(DoneWhenDestroyed));
    RaisePostEvent(EventDestroyed);
    Building::OnDestroyed();
}

// ---------------------------------------------------------------------------
// The save record

void UniPost::Serialize(qlr::SerializeOutputAdapter& out)
{
    Building::Serialize(out);
    out.WriteUInt32(m_purposeFlags);
    out.WriteFloat(m_radius);
    out.WriteUInt8(static_cast<std::uint8_t>(m_order));
    UniPost* next = GetNextPost();
    out.WriteReference(INSTANCE_TAG, next ? static_cast<qlr::Instance*>(next) : nullptr);
}

bool UniPost::ReadRecordTail(qlr::SerializeInputAdapter& in)
{
    if (!Building::ReadRecordTail(in))
        return false;
    m_savedPost.flags = in.ReadUInt32();
    m_savedPost.radius = in.ReadFloat();
    m_savedPost.order = in.ReadUInt8();
    m_savedPost.next = in.ReadReference(INSTANCE_TAG);
    return !in.HasReadError();
}

void UniPost::TakeRecordTail()
{
    Building::TakeRecordTail();
    m_purposeFlags = m_savedPost.flags;
    m_radius = m_savedPost.radius;
    m_order = m_savedPost.order;
    auto* next = static_cast<qlr::Instance*>(m_savedPost.next);
    m_savedPost = SavedPost();
    m_nextPost.Reset();
    if (next && qlr::ScriptContext::IsRegisteredInstance(next))
        m_nextPost.Set(dynamic_cast<UniPost*>(next));
    PostIsland().AddPost(this);
}

} // namespace game
