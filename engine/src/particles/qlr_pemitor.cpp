#include "particles/qlr_pemitor.h"

#include <cstring>

#include "particles/qlr_emitordef.h"

namespace qlr {

uint PEmitor::BytesFor(uint capacity)
{
    return static_cast<uint>(sizeof(PEmitor) + capacity * (sizeof(Particle) + sizeof(float)));
}

PEmitor::PEmitor(uint slots) : capacity(slots)
{
    if (capacity) {
        particles = static_cast<Particle*>(MemoryManager::Alloc16(capacity * sizeof(Particle)));
        ages = static_cast<float*>(MemoryManager::Alloc(capacity * sizeof(float)));
        std::memset(particles, 0, capacity * sizeof(Particle));
    }
    ClearSlots();
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, static_cast<int>(BytesFor(capacity)));
}

PEmitor::~PEmitor()
{
    MemoryManager::AddUsage(MEMUSAGE_PARTICLES, -static_cast<int>(BytesFor(capacity)));
    if (particles)
        MemoryManager::Free16(particles);
    if (ages)
        MemoryManager::Free(ages);
}

void PEmitor::ClearSlots()
{
    for (uint i = 0; i < capacity; ++i)
        ages[i] = -1.0f;
    active = tail = head = 0;
}

void PEmitor::InitFrom(const EmitorDef& def)
{
    ClearSlots();
    accumulator = elapsed = 0.0f;
    rowId = def.rowId;
    velocity = def.velocity;
    velocityRnd = def.velocityRnd;
    std::memcpy(offset, def.offset, sizeof offset);
    std::memcpy(angles, def.angles, sizeof angles);
    std::memcpy(cone, def.cone, sizeof cone);
    gravity = def.gravity;
    gravityRnd = def.gravityRnd;
    size = def.sizeMul;
    stretch = def.stretchMul;
    lifetime = def.lifetime;
    lifetimeRnd = def.lifetimeRnd;
    birthRate = def.birthRate;
    birthRateRnd = def.birthRateRnd;
    birthRateVel = def.birthRateVel;
    rotationSpeed = def.rotationSpeed;
    airResistance = def.airResistance;
    airResistanceRnd = def.airResistanceRnd;
    effectTime = def.effectTime;
    spring = def.spring;
    flags = def.flags;
}

} // namespace qlr
