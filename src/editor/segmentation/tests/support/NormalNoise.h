#pragma once
// Normally distributed floats for test pictures, drawn cheaply and reproducibly.

#include <cmath>
#include <cstdint>

namespace mlt::test {

// The very values that libstdc++'s std::normal_distribution<float> draws from the same 32-bit engine (such as
// std::mt19937): Marsaglia's polar method over floats in [0, 1) made of one draw each. The test photographs'
// fingerprints rest on that sequence. The standard one takes the logarithm of a long double constant at every
// float it makes, which gcc folds and clang calls; over the tens of millions of draws of a photograph's noise
// that was most of a test's time under clang.
template <typename Engine>
class NormalNoise {
    static_assert(Engine::min() == 0 && Engine::max() == UINT32_MAX, "one draw must make one float");

public:
    NormalNoise(float mean, float deviation) : m_mean(mean), m_deviation(deviation) {}

    float operator()(Engine& engine)
    {
        float value = m_saved;
        if (m_hasSaved)
            m_hasSaved = false;
        else {
            float x = 0.0f;
            float y = 0.0f;
            float radius2 = 0.0f;
            do {
                x = Symmetric(engine);
                y = Symmetric(engine);
                radius2 = x * x + y * y;
            } while (radius2 > 1.0f || radius2 == 0.0f);
            const float factor = std::sqrt(-2.0f * std::log(radius2) / radius2);
            m_saved = x * factor;
            m_hasSaved = true;
            value = y * factor;
        }
        return value * m_deviation + m_mean;
    }

private:
    // In [0, 1): the draw rounded to a float, over 2^32; a draw that rounds up to 2^32 gives the float below 1.
    static float Canonical(Engine& engine)
    {
        const float canonical = static_cast<float>(engine()) / 4294967296.0f;
        return canonical < 1.0f ? canonical : std::nextafter(1.0f, 0.0f);
    }

    // In [-1, 1): the standard one subtracts the 1 in double and rounds the difference to float.
    static float Symmetric(Engine& engine) { return static_cast<float>(2.0f * Canonical(engine) - 1.0); }

    float m_mean;
    float m_deviation;
    float m_saved = 0.0f;
    bool m_hasSaved = false;
};

} // namespace mlt::test
