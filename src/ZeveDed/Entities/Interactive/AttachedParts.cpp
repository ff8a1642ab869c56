#include "ZeveDed/Entities/Interactive/AttachedParts.h"

#include <algorithm>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"

namespace game {

namespace {
constexpr qlr::uint PartFlag = 0x2000;
} // namespace

bool AttachedParts::PartsAdd(InteractiveEntity* owner, GameEntity* part, unsigned index, bool replace)
{
    if (index >= MaxParts) {
        qlr::LogSeamF(4, "!!! SuperEntity \"%s\" contains more then 128 items, i shall ignore them...",
                      owner ? owner->GetName() : "");
        return false;
    }
    if (!part)
        return false;
    const auto same = [index](const Pair& pair) { return pair.index == index; };
    auto it = std::find_if(m_pairs.begin(), m_pairs.end(), same);
    if (replace && it != m_pairs.end())
        it->part = part;
    else
        m_pairs.push_back(Pair{part, static_cast<std::uint8_t>(index)});
    part->SetRootLink(owner);
    // The part's owner hook: a part of the entity passes its hurts on to it.
    if (auto* piece = dynamic_cast<CPart*>(part); piece && owner)
        piece->SetOwner(owner);
    part->SetFlags(PartFlag);
    if (owner)
        owner->OnPartAdded(part);
    return true;
}

bool AttachedParts::HoldsIndex(unsigned index) const
{
    for (const Pair& pair : m_pairs)
        if (pair.index == index)
            return true;
    return false;
}

void AttachedParts::Forget(const GameEntity* part)
{
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), [part](const Pair& p) { return p.part == part; }),
                  m_pairs.end());
}

void AttachedParts::PartsDetach(InteractiveEntity* owner, bool throwParts, bool deleteParts, bool always)
{
    const std::vector<Pair> pairs = m_pairs;
    for (const Pair& pair : pairs) {
        GameEntity* part = pair.part;
        if (!part)
            continue;
        // A part that stays keeps its place in the world.
        if (owner)
            owner->RemoveChild(part, !always);
        bool leaves = always;
        if (!always) {
            part->Update();
            // A part that can fly is thrown away from the owner.
            qlr::PhysicsController* body = part->GetPhysics();
            const bool flies = body && body->IsDynamic();
            if (flies && throwParts && owner) {
                qlr::Vector3 away = part->GetOrigin() - owner->GetOrigin();
                body->SetVelocity(away);
                leaves = true;
            }
            if (flies && deleteParts)
                leaves = true;
        }
        if (leaves) {
            Forget(part);
            if (always || deleteParts)
                part->Delete();
        }
    }
}

void AttachedParts::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(qlr::uint(m_pairs.size()));
    for (const Pair& pair : m_pairs) {
        out.WriteReference(qlr::Entity::INSTANCE_TAG, pair.part);
        out.WriteUInt8(pair.index);
    }
}

bool AttachedParts::Read(qlr::SerializeInputAdapter& in)
{
    const qlr::uint count = in.ReadUInt32();
    bool ok = !in.HasReadError() && count <= MaxParts;
    std::vector<Pair> pairs;
    std::vector<std::uint8_t> toRemake;
    for (qlr::uint i = 0; ok && i < count; ++i) {
        auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
        const unsigned index = in.ReadUInt8();
        GameEntity* part = instance && qlr::ScriptContext::IsRegisteredInstance(instance)
                               ? dynamic_cast<GameEntity*>(instance)
                               : nullptr;
        ok = !in.HasReadError() && index < MaxParts && (part || !instance);
        if (ok && part)
            pairs.push_back(Pair{part, static_cast<std::uint8_t>(index)});
        else if (ok)
            toRemake.push_back(static_cast<std::uint8_t>(index));
    }
    if (!ok) {
        in.SetReadError();
        return false;
    }
    m_pairs = std::move(pairs);
    m_toRemake = std::move(toRemake);
    return true;
}

bool AttachedParts::IsToRemake(unsigned index) const
{
    return std::find(m_toRemake.begin(), m_toRemake.end(), index) != m_toRemake.end();
}

} // namespace game
