// The spatial calculation of one mono sound for a listener: the gain of each
// output channel, the low-pass coefficients of the direct and reverb paths,
// the reverb level and the doppler factor.
//
// Vectors are in the audio axes (the engine's y and z exchanged): y is up,
// and a listener facing +z with +y up has +x on its right.
//
// The model:
// - distance attenuation: the normalised distance (distance / curve
//   distance scaler, at most 1) is looked up in a piecewise linear volume
//   curve, and the low-frequency channel's level in its own curve;
// - cones: the angle between a cone's front and the direction to the other
//   party gives the inner values up to half the inner angle, the outer values
//   from half the outer angle, and a linear blend between. Each cone (the
//   emitter's and the listener's) scales the volume and the reverb level by
//   its values; its low-pass value is the share of the band it takes away;
// - direct low-pass coefficient (1: the whole band passes): 1 - 0.25 ×
//   normalised distance, times (1 - low-pass value) of each cone; the
//   reverb path's: 1 - 0.25 × normalised distance;
// - reverb level: (1 - normalised distance) × the cones' reverb values;
// - panning by the azimuth of the emitter around the listener (0 ahead,
//   positive to the right): constant power between left and right for two
//   channels; for more, constant power between the two adjacent speakers of
//   the channel mask that enclose the azimuth (the low-frequency speaker
//   takes no part). Inside the inner radius the gains blend towards an even
//   spread over the speakers, reaching it at the emitter's own position;
// - doppler: (c - vl) / (c - ve), c the speed of sound, vl and ve the
//   listener's and the emitter's velocities along the line from emitter to
//   listener, each times the doppler scaler and kept below c / 2 in size.
#pragma once
#include "math/qlr_vector.h"
#include "qlr_api.h"
#include "sound/qlr_xsoundcone.h"

namespace qlr {

class QLR_API SoundPositioner {
public:
    static constexpr uint MAX_CHANNELS = 8;
    static constexpr uint MAX_CURVE_POINTS = 6;
    static constexpr float SPEED_OF_SOUND = 343.5f;
    static constexpr uint LOW_FREQUENCY_BIT = 0x8;

    struct CurvePoint {
        float distance;
        float level;
    };
    struct Curve {
        CurvePoint points[MAX_CURVE_POINTS];
        uint count = 0;
        // The level at a normalised distance (clamped to the end points).
        float Evaluate(float distance) const;
    };
    struct Listener {
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector3 front{0.0f, 0.0f, 1.0f};
        Vector3 top{0.0f, 1.0f, 0.0f};
        Vector3 velocity{0.0f, 0.0f, 0.0f};
        const XSoundCone* cone = nullptr; // null: no cone
    };
    struct Emitter {
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector3 front{0.0f, 0.0f, 1.0f};
        Vector3 top{0.0f, 1.0f, 0.0f};
        Vector3 velocity{0.0f, 0.0f, 0.0f};
        const XSoundCone* cone = nullptr; // null: no cone
        float innerRadius = 2.0f;
        float curveDistanceScaler = 1.0f;
        float dopplerScaler = 1.0f;
        const Curve* volumeCurve = nullptr; // null: linear from 1 to 0
        const Curve* lfeCurve = nullptr;    // null: no low-frequency level
    };
    struct Result {
        float matrix[MAX_CHANNELS] = {};
        float lpfDirect = 1.0f;
        float lpfReverb = 1.0f;
        float reverbLevel = 0.0f;
        float doppler = 1.0f;
    };

    // channels: the output channel count (1 to 8); mask: its speaker bits.
    // With redirectToLfe the low-frequency speaker gets the LFE curve's level.
    SoundPositioner(uint channels, uint mask);

    void Calculate(const Listener& listener, const Emitter& emitter, bool redirectToLfe, bool doppler,
                   Result& result) const;

    uint GetChannels() const { return m_iChannels; }
    // The points of the volume curve of a sound with that minimum range and
    // range.
    static Curve VolumeCurve(float minRange, float range);
    static const Curve& LfeCurve();
    // The factor a cone gives at an angle (radians) from its front for its
    // inner and outer values.
    static float ConeValue(const XSoundCone& cone, float angle, float inner, float outer);

private:
    // Gains of the speakers for an azimuth (radians, 0 ahead, positive right).
    void Pan(float azimuth, float* gains) const;

    uint m_iChannels;
    uint m_iLfe = MAX_CHANNELS; // the low-frequency channel, or MAX_CHANNELS
    // The panning speakers, sorted by azimuth: channel index and azimuth.
    uint m_iSpeakers = 0;
    uint m_SpeakerChannel[MAX_CHANNELS] = {};
    float m_SpeakerAzimuth[MAX_CHANNELS] = {};
};

} // namespace qlr
