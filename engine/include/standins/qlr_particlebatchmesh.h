// Stand-in: how the particle system fills a batch's mesh record for the
// particle materials, by the three kinds of particle batches.
#pragma once

#include <cstring>

#include "common/qlr_strings.h"

namespace qlr {

class ParticleBatchEmitor;
class VertexBuffer;

// The three kinds of particle batches: point sprites, camera-facing quads
// and stretched streaks.
enum class ParticleBatchKind : uint { Point, Sprite, Streak };

// A point batch is a point list of `count` points from
// vertex `position` (20-byte records); sprite and streak batches are
// triangle lists instanced over their records (24 and 32 bytes) from byte
// `position`, `count` being the particles' triangle count (two a sprite,
// six a streak), and draw the material's own 4 or 8 corners. Batches carry
// no matrices: the instance count takes the four bytes of first matrix,
// matrix count and weights. A record with a user pointer gets the
// emitter's definition there.
template <class Mesh> void FillParticleBatchMesh(Mesh& mesh, ParticleBatchKind kind, VertexBuffer* buffer,
                                                 uint position, uint count, ParticleBatchEmitor* emitor)
{
    static_assert(sizeof mesh.firstMatrix + sizeof mesh.matrixCount + sizeof mesh.weightsPerVertex == 4,
                  "the instance count needs the four bytes from the first matrix");
    constexpr ushort POINTLIST = 1, TRIANGLELIST = 4;
    mesh.indexBuffer = nullptr;
    mesh.vertexBuffer = buffer;
    mesh.streamOffset = 0;
    mesh.startIndex = 0;
    uint instances = 0;
    switch (kind) {
    case ParticleBatchKind::Point:
        mesh.primitiveType = POINTLIST;
        mesh.vertexStride = 20;
        mesh.baseVertex = int(position);
        mesh.instanceStreamOffset = 0;
        mesh.vertexCount = int(count);
        mesh.primitiveCount = int(count);
        break;
    case ParticleBatchKind::Sprite:
        mesh.primitiveType = TRIANGLELIST;
        mesh.vertexStride = 24;
        mesh.baseVertex = 0;
        mesh.instanceStreamOffset = position;
        mesh.vertexCount = 4;
        mesh.primitiveCount = 2;
        instances = count / 2;
        break;
    case ParticleBatchKind::Streak:
        mesh.primitiveType = TRIANGLELIST;
        mesh.vertexStride = 32;
        mesh.baseVertex = 0;
        mesh.instanceStreamOffset = position;
        mesh.vertexCount = 8;
        mesh.primitiveCount = 6;
        instances = count / 6;
        break;
    }
    std::memcpy(&mesh.firstMatrix, &instances, sizeof instances);
    if constexpr (requires { mesh.userData = static_cast<void*>(emitor); })
        mesh.userData = emitor;
}

} // namespace qlr
