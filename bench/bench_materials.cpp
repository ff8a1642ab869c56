// The material registry against a peer made of std::unordered_map<std::string,
// Material*> with the same case folding, a std::recursive_mutex and atomic
// reference counts: FindMaterial + Release over 2,000 and 50,000 names, half
// of them asked in another letter case, and FindMaterialClone hits (an
// existing variant found and released). After the runs the registry's time
// / the peer's time is printed for each case.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/qlr_hashmap.h"
#include "common/qlr_staticbuffer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"

using namespace qlr;

namespace {

// Accepts every variant.
class AnyClass : public MaterialClass {
public:
    explicit AnyClass(MaterialSystem* system) : MaterialClass(system) {}
    const char* GetName() const override { return "Any"; }
    bool IsCompatible(const MaterialDescription&) override { return true; }
};

struct Names {
    std::vector<std::string> stored; // as created
    std::vector<std::string> asked;  // every second one in upper case
};

const Names& NameSet(size_t n)
{
    static std::map<size_t, Names> cache;
    Names& names = cache[n];
    if (names.stored.empty()) {
        for (size_t i = 0; i < n; ++i) {
            std::string name = "materials/objects/Object_" + std::to_string(i * 7919 % 1000003);
            names.stored.push_back(name);
            if (i % 2)
                for (char& c : name)
                    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            names.asked.push_back(name);
        }
    }
    return names;
}

// The engine's registry with n materials of one class, each with a variant.
struct Engine {
    StaticBuffer* pool;
    StaticBuffer* saved;
    IMaterialSystem* system;

    explicit Engine(size_t n)
    {
        saved = g_pStatic;
        pool = CreateStaticBuffer(16u << 20, SBF_THREADSAFE);
        g_pStatic = pool;
        system = new IMaterialSystem(nullptr);
        auto* cls = new AnyClass(system);
        system->RegisterMaterialClass(cls);
        for (const std::string& name : NameSet(n).stored) {
            Material* m = system->GetMaterial(CStr(name.c_str()));
            m->SetMaterialClass(cls);
            m->Finalize();
            system->FindMaterialClone(CStr(name.c_str()), 1); // kept: the variant stays
        }
    }
    ~Engine()
    {
        for (Material* root : system->GetMaterialList())
            while (Material* clone = root->GetNextClone())
                clone->Release();
        delete system;
        g_pStatic = saved;
        delete pool;
    }
};

// The peer: the same case fold, a recursive mutex and atomic counts.
struct PeerMaterial {
    std::atomic<int> refs{1};
    uint flags = 0;
    PeerMaterial* next = nullptr;
};
struct FoldHash {
    size_t operator()(const std::string& s) const { return HashTraitsI::Hash(CStr(s.c_str())); }
};
struct FoldEqual {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return HashTraitsI::Equal(CStr(a.c_str()), CStr(b.c_str()));
    }
};
struct Peer {
    std::recursive_mutex lock;
    std::unordered_map<std::string, PeerMaterial*, FoldHash, FoldEqual> names;
    std::vector<PeerMaterial*> all;

    explicit Peer(size_t n)
    {
        for (const std::string& name : NameSet(n).stored) {
            auto* m = new PeerMaterial;
            auto* clone = new PeerMaterial;
            clone->flags = 1;
            m->next = clone;
            names.emplace(name, m);
            all.push_back(m);
            all.push_back(clone);
        }
    }
    ~Peer()
    {
        for (PeerMaterial* m : all)
            delete m;
    }
    PeerMaterial* Find(const std::string& name)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto it = names.find(name);
        if (it == names.end())
            return nullptr;
        it->second->refs.fetch_add(1);
        return it->second;
    }
    PeerMaterial* FindClone(const std::string& name, uint flags)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto it = names.find(name);
        if (it == names.end())
            return nullptr;
        for (PeerMaterial* m = it->second; m; m = m->next)
            if (m->flags == flags) {
                m->refs.fetch_add(1);
                return m;
            }
        return nullptr;
    }
    static void Release(PeerMaterial* m) { m->refs.fetch_sub(1); }
};

void BM_Find_Engine(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Engine engine(n);
    const Names& names = NameSet(n);
    for (auto _ : state)
        for (const std::string& name : names.asked)
            if (Material* m = engine.system->FindMaterial(CStr(name.c_str())))
                m->Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_Find_Peer(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Peer peer(n);
    const Names& names = NameSet(n);
    for (auto _ : state)
        for (const std::string& name : names.asked)
            if (PeerMaterial* m = peer.Find(name))
                Peer::Release(m);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_Clone_Engine(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Engine engine(n);
    const Names& names = NameSet(n);
    for (auto _ : state)
        for (const std::string& name : names.asked)
            if (Material* m = engine.system->FindMaterialClone(CStr(name.c_str()), 1))
                m->Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BM_Clone_Peer(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Peer peer(n);
    const Names& names = NameSet(n);
    for (auto _ : state)
        for (const std::string& name : names.asked)
            if (PeerMaterial* m = peer.FindClone(name, 1))
                Peer::Release(m);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

BENCHMARK(BM_Find_Engine)->Name("Find/engine")->Arg(2000)->Arg(50000);
BENCHMARK(BM_Find_Peer)->Name("Find/std")->Arg(2000)->Arg(50000);
BENCHMARK(BM_Clone_Engine)->Name("FindClone/engine")->Arg(2000)->Arg(50000);
BENCHMARK(BM_Clone_Peer)->Name("FindClone/std")->Arg(2000)->Arg(50000);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    std::vector<RatioPair> pairs;
    for (const char* op : {"Find", "FindClone"})
        for (const char* n : {"2000", "50000"})
            pairs.push_back({std::string(op) + " + Release, " + n + " names, registry / std::unordered_map",
                             std::string(op) + "/engine/" + n, std::string(op) + "/std/" + n, 1.0});
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
