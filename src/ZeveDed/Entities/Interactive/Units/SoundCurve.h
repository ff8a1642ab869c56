// The curve that shapes a vehicle's engine sound over a control value
// (speed, thrust): a trapezoid of volume from begin to end whose flat top
// is topwidth wide, and a frequency factor that rises from freqmin at begin.
// A new curve is (0, 0, 0, 1, 1).
#pragma once

namespace qlr {
class TiXmlElement;
}

namespace game {

struct SoundCurve {
    float begin = 0.0f;
    float end = 0.0f;
    float topwidth = 0.0f;
    float freqmin = 1.0f;
    float freqmax = 1.0f;

    // 0 outside [begin, end] and for a curve whose end does not lie above
    // its begin; the ramps are (width - topwidth) / 2 wide.
    float Volume(float x) const;
    // freqmin below begin, freqmax above end, else freqmin plus
    // (freqmax - 1) times the share of the way from begin to end; freqmin
    // for a curve whose end does not lie above its begin. Always finite for
    // finite values.
    float Frequency(float x) const;

    // The curve of a sound element's attributes "begin", "end", "topwidth",
    // "freqmin" and "freqmax" (a missing attribute reads 0; a value that is
    // not a finite number reads 0 too). Null element: a new curve.
    static SoundCurve FromElement(const qlr::TiXmlElement* element);
};

} // namespace game
