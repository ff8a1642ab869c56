// What the animated-instance tests and the instance fuzz program share: the
// model they play on (Layer1 at the root, Spine below it, Head below that,
// one morph target, a bone record on Head) and saving an instance into
// bytes and reading it back.
#pragma once
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "models/qlr_meshanimatedinstance.h"
#include "xob6_writer.h"

namespace instance_save {

inline xob6::Model SlotModel()
{
    xob6::Model m;
    m.nodes.resize(3);
    m.nodes[0].name = m.Name("Layer1");
    m.nodes[0].child = 1;
    m.nodes[1].name = m.Name("Spine");
    m.nodes[1].child = 2;
    m.nodes[1].translation[2] = 1.0f;
    m.nodes[2].name = m.Name("Head");
    m.nodes[2].translation[2] = 2.0f;
    m.morphNames.push_back(m.Name("smile"));
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(m, "wood"));
    xob6::Bone bone(2, 0);
    for (int i = 0; i < 3; ++i) {
        bone.box[i] = -0.5f;
        bone.box[3 + i] = 0.5f;
    }
    lod.bones.push_back(bone);
    lod.bones.push_back(xob6::Bone(1, 0xFFFF)); // no material: not in the bounds
    m.lods.push_back(lod);
    return m;
}

class Reader : public qlr::SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return nullptr; }
    void RestoreObject(void*, qlr::uint, const char*) override {}
};

using Bytes = std::vector<unsigned char>;

template <class W> Bytes Write(W write)
{
    qlr::IStaticBuffer pool(1 << 12, false);
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(7, 1, 0, &stream);
        out.SetStaticBuffer(&pool);
        write(out);
        if (!out.Close())
            return {};
    }
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

inline Bytes Save(qlr::MeshObjectAnimatedInstance& instance)
{
    return Write([&](qlr::SerializeOutputAdapter& out) { instance.Serialize(out); });
}

// False for a save that is not valid or whose read set the error flag.
inline bool Restore(const Bytes& bytes, qlr::MeshObjectAnimatedInstance& instance)
{
    qlr::IStaticBuffer pool(1 << 12, false);
    qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    Reader in(7, 1, 0, &stream, &pool);
    if (!in.IsValid())
        return false;
    instance.Serialize(in);
    return !in.HasReadError();
}

} // namespace instance_save
