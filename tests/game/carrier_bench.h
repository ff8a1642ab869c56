// Set-up of the carrier tests: the unit bench's store with a naval row for
// the unit style (elevation 48, full speed 40, slow speed 10, depth probe 50
// and forward probe 30 template units), a carrier whose set sounds are the
// shaders of their names and whose depth probes trace a sea bed the test
// shapes (the bed's height at a point of the map; none: open water), the
// carrier's services reset to the stand-in's first state, the naval
// records' services of their stand-in (the path follower), and sounds played
// on a recording back end.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "linear_path_follower.h"
#include "support/recording_carrier_services.h"
#include "sound/sound_fixture.h"
#include "unit_bench.h"

namespace carrier_test {

// What the carrier's probes and contacts read, and what it raises.
template <class Base> class ShapedCarrierOf : public Base {
public:
    bool HasSoundSet() const override { return withSounds; }
    const char* SoundSetShader(const char* name) const override { return name; }
    void CallOnGameEvent(const char* event) override { events.push_back(event); }
    // The sea bed: the first point of the segment at or below the bed, as
    // a fraction of the segment (checked every 1/1000 of it); 1 for none.
    float TraceProbe(const qlr::Vector3& from, const qlr::Vector3& to) override
    {
        ++probes;
        if (!bed)
            return 1.0f;
        for (int i = 0; i <= 1000; ++i) {
            const float t = float(i) / 1000.0f;
            const qlr::Vector3 at = from + (to - from) * t;
            if (at.z <= bed(at.x, at.y))
                return t;
        }
        return 1.0f;
    }
    float GetWorldTimeNow() const override { return now; }

    bool withSounds = true;
    std::function<float(float, float)> bed;
    std::vector<std::string> events;
    int probes = 0;
    float now = 0.0f;
};

using BenchCarrier = ShapedCarrierOf<unit_test::BenchUnitOf<game::Carrier>>;

class CarrierTest : public unit_test::UnitTest {
public:
    void SetUp() override
    {
        UnitTest::SetUp();
        Store(CarrierTables());
        Carriers().Reset();
        previousNaval = game::NavalRecordServices::Get();
        game::NavalRecordServices::Choose(&navalRecords);
        sounds = std::make_unique<soundtest::RecordingSystem>();
        sounds->SetCurrent();
        for (const char* name : {"ambient", "engines", "sail", "start", "stop", "vehicles/carrier_collision",
                                 "vehicles/carrier_grounded", "vehicles/carrier_scraping"})
            sounds->CreateShader(qlr::CStr(name));
    }
    void TearDown() override
    {
        Carriers().Reset();
        testsupport::RecordingCarrierServices::Withdraw();
        game.players[1]->carrier.reset();
        UnitTest::TearDown();
        game::NavalRecordServices::Choose(previousNaval);
        sounds.reset();
    }
    static testsupport::RecordingCarrierServices& Carriers()
    {
        return testsupport::RecordingCarrierServices::Installed();
    }
    static std::map<std::string, Rows> CarrierTables()
    {
        auto tables = Tables();
        tables["Vehicle"][50]["NavalVehicle_id"] = 80.0f;
        tables["NavalVehicle"] = {{80,
                                   {{"Elevation", 48.0f},
                                    {"Speed", 40.0f},
                                    {"SlowSpeed", 10.0f},
                                    {"DepthCheck", 50.0f},
                                    {"CollisionCheck", 30.0f}}}};
        return tables;
    }
    // A carrier of style 11 whose model is applied; the first one made
    // takes player 1's carrier record, shown.
    template <class C = BenchCarrier> std::unique_ptr<C> MakeCarrier()
    {
        auto carrier = MakeUnit<C>();
        carrier->SetEntityStyle(11);
        carrier->ApplyModel(nullptr, 0);
        TakeRecord(*carrier);
        EXPECT_NE(carrier->GetOwner(), nullptr);
        return carrier;
    }
    void TakeRecord(game::Carrier& carrier)
    {
        auto& slot = game.players[1]->carrier;
        if (slot)
            return;
        auto record = std::make_unique<game::CarrierBasic>();
        record->Adopt(&carrier);
        record->BindPlayer(game.players[1].get());
        record->ShowEntity();
        slot = std::move(record);
    }
    // Repair zones of the kinds on the carrier's template, each with its
    // hit zones: a HitZone row ID and the MountPoint row its part is
    // mounted at (-1: none; a part joins it by its HitZone row).
    struct ZoneRows {
        int kind;
        std::vector<std::pair<int, int>> hitZones;
        Columns columns = {};
    };
    static void AddRepairZones(std::map<std::string, Rows>& tables, const std::vector<ZoneRows>& zones)
    {
        tables["Entity"][game::Carrier::DescriptorTemplateId];
        for (const ZoneRows& zone : zones) {
            Columns columns = zone.columns;
            columns["Entity"] = float(game::Carrier::DescriptorTemplateId);
            tables["RepairZone"][zone.kind] = columns;
            for (const auto& [hitZone, mount] : zone.hitZones) {
                tables["HitZone"][hitZone] = {{"RepairZone", float(zone.kind)}, {"MountPointLink", float(mount)}};
                if (mount >= 0)
                    tables["MountPoint"][mount];
            }
        }
    }
    // The repair system of player 1's carrier record, made for it when it
    // has none.
    game::RepairSystem* ZoneSystem() const
    {
        game::CarrierBasic* record = Record();
        if (!record)
            return nullptr;
        if (!record->GetRepairSystem())
            record->CreateRepairSystem();
        return record->GetRepairSystem();
    }
    // The serials of the parts the zone of the kind holds.
    std::vector<unsigned> ZoneParts(int kind) const
    {
        std::vector<unsigned> serials;
        if (const game::RepairSystem* repairs = Record() ? Record()->GetRepairSystem() : nullptr)
            for (const qlr::Entity* part : repairs->GetZoneParts(kind))
                serials.push_back(part->GetSerial());
        return serials;
    }
    // The carrier record of player 1.
    game::CarrierBasic* Record() const
    {
        return dynamic_cast<game::CarrierBasic*>(game.players[1]->carrier.get());
    }
    // The record's path follower moves it (or not).
    void SetCruising(bool on)
    {
        auto* follower = dynamic_cast<navaltest::LinearPathFollower*>(Record()->EnsurePathFollower());
        ASSERT_NE(follower, nullptr);
        follower->SetMoving(on);
    }
    // The shaders played, by name, in order.
    std::vector<std::string> Played() const { return sounds->played; }
    static int Count(const std::vector<std::string>& names, const std::string& name)
    {
        return int(std::count(names.begin(), names.end(), name));
    }

    std::unique_ptr<soundtest::RecordingSystem> sounds;
    game::StandInNavalRecordServices navalRecords;
    navaltest::LinearFollowers followers;
    game::NavalRecordServices* previousNaval = nullptr;
};

} // namespace carrier_test
