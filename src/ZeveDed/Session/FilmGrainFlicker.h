// The bridge's film grain: its base intensity grows with the level (how
// far the controlled unit is from the carrier, 0 to 1), and at random
// checks it flickers for 200 to 400 milliseconds. One record serves the
// program's run.
#pragma once

class FilmGrainFlicker {
public:
    // The intensity at engine time t (milliseconds) for the weight w and
    // the level c (negative: no level, as 0 without weighing w).
    float Step(double t, float w, float c);

    bool IsFlickering() const { return m_flickerOn; }
    float GetBaseIntensity() const { return m_baseIntensity; }
    float GetFlickerChance() const { return m_flickerChance; }
    float GetFlickerIntensity() const { return m_flickerIntensity; }
    double GetFlickerEnd() const { return m_flickerEnd; }

    static FilmGrainFlicker& Get();

private:
    bool m_flickerOn = false;
    float m_levelThreshold = 0.1f;
    float m_topBase = 0.8f;
    float m_bottomBase = 0.1f;
    float m_baseIntensity = 0.1f;
    float m_flickerChance = 0.05f;
    float m_topChance = 0.5f;
    float m_bottomChance = 0.05f;
    double m_checkInterval = 50.0;
    float m_flickerAmplitude = 0.4f;
    float m_flickerIntensity = 0.1f;
    double m_flickerEnd = 0.0;
    double m_flickerStart = 0.0;
    double m_lastCheck = 0.0;
};
