// A particle effect as the script natives ask it: its named emitters and
// the value of a parameter of an emitter as the effect was loaded (the
// script word of IVariable: a vector parameter's word is the address of its
// three floats). The particle subsystem's effect (particles/) implements it.
#pragma once

#include "resources/qlr_vobject.h"

namespace qlr {

struct IVariable;

class QLR_API ParticleEffectBase : public VObject {
    QLR_TYPE_INFO(ParticleEffectBase, VObject, TYPEID_PARTICLEEFFECT)
public:
    // The emitter index that stands for every emitter in SetParm.
    static constexpr uint ALL_EMITORS = 0xFFFFFFFFu;

    virtual uint GetNumEmitors() const = 0;
    // Null past the last emitter.
    virtual const char* EmitorName(uint i) const = 0;
    // Writes up to capacity name pointers into names when it is not null;
    // answers the emitter count either way.
    virtual uint GetEmitorNames(const char** names, uint capacity) = 0;
    // False for an emitter or parameter the effect does not have.
    virtual bool GetParm(uint emitter, uint parm, IVariable* value) = 0;
};

} // namespace qlr
