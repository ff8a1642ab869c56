// An angle in degrees that stays in [0, 360): assigning from another angle
// normalises the value (the remainder by 360, plus 360 when negative).
#pragma once

class AngleValue {
public:
    AngleValue() = default;
    // Kept as given until it is assigned or normalised.
    explicit AngleValue(float degrees) : m_value(degrees) {}
    AngleValue(const AngleValue& other) : m_value(Normalised(other.m_value)) {}
    AngleValue& operator=(const AngleValue& other)
    {
        m_value = Normalised(other.m_value);
        return *this;
    }

    float Get() const { return m_value; }
    float GetRadians() const;
    void Normalise() { m_value = Normalised(m_value); }
    // Adds degrees and wraps into [0, 360).
    void Add(float degrees) { m_value = Normalised(m_value + degrees); }

    // The remainder by 360, plus 360 when negative; a remainder so small
    // that adding 360 rounds to 360 gives 0.
    static float Normalised(float degrees);

    // The signed turn from a to b the short way, positive toward larger
    // angles; a half turn counts as negative from the smaller angle.
    static float Delta(float a, float b);
    // Turns the angle toward target by gain x rate of the short-way
    // difference, never past it, and wraps the result into [0, 360); with
    // gain 0 the angle becomes the target.
    void Approach(float target, float rate, float gain);

private:
    float m_value = 0.0f;
};
