// The scaffolding of the particle tests: the particle material classes over
// a headless renderer, the materials the effect files name ("fx/spark" of
// the sprite class, "fx/dot" of the point class, "fx/trail" of the streak
// class and "fx/tiles", a sprite material of 4 × 2 tiles), the parameter
// textures over that renderer, the log at level 4 and above, and a writer
// of "PTC1" effect files.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "core/qlr_threadmanager.h"
#include "materials/class_fixture.h"
#include "materials/qlr_matparticle.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_emitortexturegraph.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_pemitor.h"
#include "support/log_capture.h"

namespace particle_fixture {

using namespace qlr;

// A "PTC1" file: strings by index, the data chunk by its typed writes, and
// the chunks put together in a form (optionally one of them left out).
class PtcWriter {
public:
    uint Str(const std::string& s)
    {
        for (uint i = 0; i < strings.size(); ++i)
            if (strings[i] == s)
                return i;
        strings.push_back(s);
        return uint(strings.size() - 1);
    }
    PtcWriter& U16(uint v)
    {
        data.push_back(uchar(v));
        data.push_back(uchar(v >> 8));
        return *this;
    }
    PtcWriter& U32(uint v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uchar(v >> (8 * i)));
        return *this;
    }
    PtcWriter& F32(float f)
    {
        uint bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    PtcWriter& U8(uint v)
    {
        data.push_back(uchar(v));
        return *this;
    }
    // The header of an effect without effect values.
    PtcWriter& Header(uint emitters, float affection = -1.0f)
    {
        U16(affection >= 0.0f ? 1 : 0).U16(emitters);
        if (affection >= 0.0f)
            U16(Str("VelAffection")).U16(0).F32(affection);
        return *this;
    }
    PtcWriter& Emitor(const char* name, uint values) { return U16(Str(name)).U16(values); }
    PtcWriter& Value(const char* name, uint keys = 0) { return U16(Str(name)).U16(keys); }
    PtcWriter& Float(const char* name, float f) { return Value(name).F32(f); }
    PtcWriter& Int(const char* name, uint v) { return Value(name).U32(v); }
    PtcWriter& Flag(const char* name, uint v) { return Value(name).U8(v); }
    PtcWriter& Vector(const char* name, float x, float y, float z) { return Value(name).F32(x).F32(y).F32(z); }
    PtcWriter& Material(const char* name) { return Value("Material").U16(Str(name)); }
    PtcWriter& Graph(const char* name, std::initializer_list<std::pair<float, float>> keys)
    {
        Value(name, uint(keys.size()));
        for (auto [t, v] : keys)
            F32(t).F32(v);
        return *this;
    }
    // A whole emitter of the values every loadable one needs, with more.
    PtcWriter& Basic(const char* name, const char* material, uint extra)
    {
        return Emitor(name, 2 + extra).Material(material).Int("MaxNum", 16);
    }

    std::vector<uchar> Bytes(bool withStrings = true, bool withData = true) const
    {
        std::vector<uchar> strt;
        for (const std::string& s : strings)
            strt.insert(strt.end(), s.c_str(), s.c_str() + s.size() + 1);
        std::vector<uchar> body = {'P', 'T', 'C', '1'};
        auto chunk = [&](const char* id, const std::vector<uchar>& bytes) {
            body.insert(body.end(), id, id + 4);
            BigEndian(body, uint(bytes.size()));
            body.insert(body.end(), bytes.begin(), bytes.end());
        };
        if (withStrings)
            chunk("STRT", strt);
        if (withData)
            chunk("DATA", data);
        std::vector<uchar> file = {'F', 'O', 'R', 'M'};
        BigEndian(file, uint(body.size()));
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
    static void BigEndian(std::vector<uchar>& out, uint v)
    {
        for (int i = 3; i >= 0; --i)
            out.push_back(uchar(v >> (8 * i)));
    }

    std::vector<std::string> strings;
    std::vector<uchar> data;
};

// An instance in a save of one object, followed by a marker word.
constexpr uint SAVE_TYPE = MakeTypeCode('S', 'A', 'V', 'E');
constexpr uint SAVE_INSTANCE = MakeTypeCode('P', 'T', 'C', 'I');
constexpr uint SAVE_MARKER = 0x5AFE5AFE;

inline std::vector<uchar> SaveInstance(ParticleEffectInstance* instance)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(SAVE_TYPE, 1, 0, &stream);
    out.BeginObject(SAVE_INSTANCE, "ParticleEffectInstance", instance);
    instance->Serialize(out);
    out.WriteUInt32(SAVE_MARKER);
    out.EndObject();
    out.Close();
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class InstanceReader : public SerializeInputAdapter {
public:
    InstanceReader(CInputStream* stream, StaticBuffer* pool, ParticleEffectInstance* target)
        : SerializeInputAdapter(SAVE_TYPE, 1, 0, stream, pool), m_pTarget(target)
    {
    }
    void* CreateObject(uint, uint, const char*) override { return m_pTarget; }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        static_cast<ParticleEffectInstance*>(object)->Serialize(static_cast<SerializeInputAdapter&>(*this));
        marker = ReadUInt32();
    }
    uint marker = 0;

private:
    ParticleEffectInstance* m_pTarget;
};

// Reads a save into the instance; whether it was read whole with the marker
// in its place.
inline bool RestoreInstance(const std::vector<uchar>& save, ParticleEffectInstance* instance)
{
    static const bool registered =
        SerializeFactory::Register("ParticleEffectInstance", [](uint, const char*) -> void* { return nullptr; });
    (void)registered;
    MemoryBuffer buffer;
    buffer.Write(save.data(), uint(save.size()));
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    IStaticBuffer pool(1 << 16, false);
    InstanceReader reader(&stream, &pool, instance);
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError() &&
           reader.marker == SAVE_MARKER;
}

// Fills the ring of a state: the slots from head up to tail, with the ages
// given (negative: dead), each particle's fields numbered from its slot.
inline void FillRing(PEmitor& s, uint head, const std::vector<float>& ages)
{
    s.ClearSlots();
    s.head = head;
    uint i = head;
    for (float age : ages) {
        s.ages[i] = age;
        Particle& p = s.particles[i];
        const float base = float(i * 16);
        for (int a = 0; a < 3; ++a) {
            p.position[a] = base + float(a);
            p.velocity[a] = base + 4.0f + float(a);
        }
        p.invLifetime = base + 3.0f;
        p.angle = base + 7.0f;
        p.gravity = base + 8.0f;
        p.airResistance = base + 9.0f;
        p.rotationSpeed = base + 10.0f;
        p.birthPhase = base + 11.0f;
        if (age >= 0.0f)
            ++s.active;
        i = (i + 1) % s.capacity;
    }
    s.tail = i;
}

// An engine whose second job thread "JobManager2" runs the particle jobs.
class JobEngine : public render_fixture::FakeEngine {
public:
    JobEngine() { jobs.Start(0, "JobManager2"); }
    CThreadManager* GetThreadManager(uint slot) const override
    {
        return slot == 1 ? const_cast<CThreadManager*>(&jobs) : nullptr;
    }
    CThreadManager jobs{64};
};

class ParticleTest : public class_fixture::ClassTest {
protected:
    void SetUp() override
    {
        Open({"MatParticle", "MatParticleSprite", "MatParticlePoint", "MatParticleStreak"}, 24, 16);
        Make("fx/spark", "ParticleSprite");
        Make("fx/dot", "ParticlePoint");
        Make("fx/trail", "ParticleStreak");
        tiles = Make("fx/tiles", "ParticleSprite", 4, 2);
        graph = std::make_unique<EmitorTextureGraph>(renderer);
        EmitorTextureGraph::SetCurrent(graph.get());
    }
    void TearDown() override
    {
        for (ParticleEffect* e : effects)
            e->Release();
        effects.clear();
        graph.reset();
        class_fixture::ClassTest::TearDown();
    }
    qlr::Material* Make(const char* name, const char* cls, int tilesU = 1, int tilesV = 1)
    {
        qlr::Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m->SetMaterialClass(Class(cls))) << name;
        m->SetInteger(MatParticle::MV_TILE_U, tilesU);
        m->SetInteger(MatParticle::MV_TILE_V, tilesV);
        m->Finalize();
        made.push_back(m);
        return m;
    }
    // An effect read from the bytes under the name; null when refused (the
    // effect then released).
    ParticleEffect* Load(const std::string& name, const void* bytes, size_t size)
    {
        auto* effect = new ParticleEffect();
        effect->SetName(name.c_str());
        CBufferInputStream stream(bytes, int(size));
        if (!effect->Load(&stream)) {
            EXPECT_EQ(effect->GetNumEmitors(), 0u);
            effect->Release();
            return nullptr;
        }
        effects.push_back(effect);
        return effect;
    }
    ParticleEffect* LoadText(const std::string& text, const std::string& name = "particles/test.ptc")
    {
        return Load(name, text.data(), text.size());
    }
    ParticleEffect* LoadPtc(const PtcWriter& writer, const std::string& name = "particles/test.ptc")
    {
        const std::vector<uchar> bytes = writer.Bytes();
        return Load(name, bytes.data(), bytes.size());
    }
    // Level 4 lines of the log so far.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> out;
        for (const std::string& line : log.lines)
            if (line.rfind("4 ", 0) == 0)
                out.push_back(line.substr(2));
        return out;
    }

    LogCapture log;
    std::unique_ptr<EmitorTextureGraph> graph;
    std::vector<ParticleEffect*> effects;
    qlr::Material* tiles = nullptr;
};

} // namespace particle_fixture
