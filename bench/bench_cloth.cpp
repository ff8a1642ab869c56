// The cloth step: a 32 × 32 patch pinned along one edge, two relaxation
// iterations and one sphere, against Bullet's soft body with the same nodes,
// links, pins and iterations (its sphere push written over its nodes, as a
// soft body alone has no collider to meet).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include "bench_common.h"
#include "particles/qlr_clothsimulator.h"

using namespace qlr;

namespace {

constexpr int SIDE = 32;
constexpr float SPACING = 4.0f;
constexpr float STEP = 1.0f / 60.0f;

struct Cloth {
    std::vector<float> positions;
    std::vector<ushort> indices;
    ClothSimulator* ours = nullptr;
    ClothCollider sphere{{SIDE * SPACING * 0.5f, 20.0f, -30.0f, 0.0f}, 25.0f, 625.0f, {0, 0}};
    btSoftBodyWorldInfo info;
    btSoftBody* peer = nullptr;

    Cloth()
    {
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                positions.insert(positions.end(), {x * SPACING, y * SPACING, 0.0f});
        for (int y = 0; y + 1 < SIDE; ++y)
            for (int x = 0; x + 1 < SIDE; ++x) {
                const ushort a = ushort(y * SIDE + x);
                indices.insert(indices.end(),
                               {a, ushort(a + 1), ushort(a + SIDE + 1), a, ushort(a + SIDE + 1), ushort(a + SIDE)});
            }
        const uint triangles = uint(indices.size() / 3);
        ours = new ClothSimulator(positions.data(), SIDE * SIDE, 12, indices.data(), triangles);
        for (int x = 0; x < SIDE; ++x)
            ours->FixPoint(uint(x));
        ours->Optimize();

        info.m_gravity = btVector3(0, 0, -9.8f * 32.0f);
        info.m_sparsesdf.Initialize();
        std::vector<btVector3> nodes;
        std::vector<btScalar> masses(SIDE * SIDE, 1.0f);
        for (int i = 0; i < SIDE * SIDE; ++i)
            nodes.emplace_back(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        peer = new btSoftBody(&info, SIDE * SIDE, nodes.data(), masses.data());
        for (uint i = 0; i < ours->GetNumSprings(); ++i)
            peer->appendLink(ours->GetSpring(i).a, ours->GetSpring(i).b);
        for (int x = 0; x < SIDE; ++x)
            peer->setMass(x, 0.0f);
        peer->m_cfg.piterations = 2;
        peer->m_cfg.kDP = 0.0f;
        peer->m_materials[0]->m_kLST = 0.9f;
    }
    float Ours()
    {
        AAB bounds;
        ours->Update(STEP, 0.0f, 0.0f, -9.8f * 32.0f, &sphere, 1, bounds);
        return bounds.min.z;
    }
    float Peer()
    {
        peer->predictMotion(STEP);
        peer->solveConstraints();
        const btVector3 c(sphere.centre[0], sphere.centre[1], sphere.centre[2]);
        for (int i = 0; i < peer->m_nodes.size(); ++i) {
            btSoftBody::Node& n = peer->m_nodes[i];
            if (n.m_im <= 0)
                continue;
            const btVector3 d = n.m_x - c;
            const btScalar l2 = d.length2();
            if (l2 < sphere.radiusSq && l2 > 0) {
                const btScalar l = std::sqrt(l2);
                n.m_x += d * ((sphere.radius - l) / l);
            }
        }
        return peer->m_nodes[SIDE * SIDE - 1].m_x.z();
    }
};

Cloth& Get()
{
    static Cloth* cloth = new Cloth();
    return *cloth;
}

void BM_Cloth_ours(benchmark::State& state)
{
    Cloth& c = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Ours());
    state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}

void BM_Cloth_bullet(benchmark::State& state)
{
    Cloth& c = Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.Peer());
    state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}

} // namespace

BENCHMARK(BM_Cloth_ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cloth_bullet)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (Get().ours->GetNumSprings() != uint(Get().peer->m_links.size()))
        std::abort();
    const std::vector<RatioPair> pairs = {
        {"Cloth step, 32 x 32 patch, two iterations, one sphere: ClothSimulator / Bullet soft body", "BM_Cloth_ours",
         "BM_Cloth_bullet", 0.67},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
