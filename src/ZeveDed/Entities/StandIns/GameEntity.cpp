#include "ZeveDed/Entities/StandIns/GameEntity.h"

#include <cmath>
#include <cstring>

#include "world/qlr_entitysource.h"

namespace game {

namespace {

bool Finite(const qlr::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the recorded index names this key in the source's definition.
bool SameKey(const qlr::EntitySource* source, qlr::uint key, const char* name)
{
    const qlr::EntityDef* def = source->GetDefinition();
    if (!def || key == qlr::EntityDef::NONE || key >= def->GetNumKeys())
        return false;
    const char* at = def->GetKeyName(key).cstr();
    return at && std::strcmp(at, name) == 0;
}

} // namespace

GameEntity::GameEntity(const qlr::Class* cls, const qlr::EntitySource* source) : qlr::Entity(cls, source)
{
    if (!source)
        return;
    if (const char* name = source->GetName().cstr())
        m_name = name;
    if (source->IsKeySet(qlr::CStr("coords"))) {
        const qlr::Vector3 at = ReadVector(source, s_coordsKey, "coords", GetOrigin());
        if (Finite(at))
            SetOrigin(at);
    }
    if (source->IsKeySet(qlr::CStr("angle")) || source->IsKeySet(qlr::CStr("angle2")) ||
        source->IsKeySet(qlr::CStr("angle3"))) {
        const qlr::Vector3 angles(ReadFloat(source, s_angleKey, "angle", 0.0f),
                                  ReadFloat(source, s_angle2Key, "angle2", 0.0f),
                                  ReadFloat(source, s_angle3Key, "angle3", 0.0f));
        if (Finite(angles))
            SetAngles(angles);
    }
    if (s_takeSourceID && source->GetID())
        SetID(source->GetID());
}

GameEntity::~GameEntity() = default;

void GameEntity::RecordDefinitionKeys(const qlr::EntityDef* def)
{
    s_coordsKey = KeyOf(def, "coords");
    s_angleKey = KeyOf(def, "angle");
    s_angle2Key = KeyOf(def, "angle2");
    s_angle3Key = KeyOf(def, "angle3");
}

qlr::uint GameEntity::KeyOf(const qlr::EntityDef* def, const char* name)
{
    return def ? def->KeyIndex(qlr::CStr(name)) : qlr::EntityDef::NONE;
}

const qlr::Vector3& GameEntity::ReadVector(const qlr::EntitySource* source, qlr::uint key, const char* name,
                                           const qlr::Vector3& def)
{
    return SameKey(source, key, name) ? source->GetVectorDef(key, def) : source->GetVectorDef(qlr::CStr(name), def);
}

float GameEntity::ReadFloat(const qlr::EntitySource* source, qlr::uint key, const char* name, float def)
{
    return SameKey(source, key, name) ? source->GetFloatDef(key, def) : source->GetFloatDef(qlr::CStr(name), def);
}

void GameEntity::Show(bool show)
{
    if (show)
        SetFlags(qlr::TFL_VISIBLE);
    else
        ClearFlags(qlr::TFL_VISIBLE);
}

void GameEntity::EnableShow()
{
    Show(true);
    Update();
}

void GameEntity::DisableShow()
{
    Show(false);
    Update();
}

const char* GameEntity::GetName() const
{
    return m_name.empty() ? qlr::Entity::GetName() : m_name.c_str();
}

} // namespace game
