// The test photographs' noise draws the standard library's normal floats bit for bit.

#include "NormalNoise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// Draws given numbers in turn, again from the first after the last.
class ScriptedEngine {
public:
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT32_MAX; }

    explicit ScriptedEngine(std::vector<result_type> draws) : m_draws(std::move(draws)) {}
    result_type operator()() { return m_draws[m_next++ % m_draws.size()]; }

private:
    std::vector<result_type> m_draws;
    std::size_t m_next = 0;
};

// Both generators draw `count` floats from engines of the same seed; every float must have the same bits.
template <typename Engine>
void ExpectSameDraws(const Engine& seeded, float mean, float deviation, int count)
{
    Engine standardEngine = seeded;
    Engine ourEngine = seeded;
    std::normal_distribution<float> standard(mean, deviation);
    mlt::test::NormalNoise<Engine> ours(mean, deviation);
    for (int i = 0; i < count; ++i) {
        const float expected = standard(standardEngine);
        const float drawn = ours(ourEngine);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(expected), std::bit_cast<std::uint32_t>(drawn))
            << "draw " << i << ": " << expected << " against " << drawn;
    }
}

TEST(NormalNoise, DrawsTheStandardSequenceFromAMersenneTwister)
{
    struct Case {
        std::uint32_t seed;
        float mean;
        float deviation;
    };
    const Case cases[] = {{12, 0.0f, 3.0f}, {7, 0.2f, 0.02f}, {1, -5.0f, 100.0f}, {2024, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        ExpectSameDraws(std::mt19937(c.seed), c.mean, c.deviation, 250000);
    }
}

// The rare turns, which a few hundred thousand draws may never take. Each script holds a point that the polar
// method takes, so that a refused one is followed by one taken.
TEST(NormalNoise, DrawsTheStandardValuesAtTheEdges)
{
    const std::vector<std::uint32_t> scripts[] = {
        {UINT32_MAX, 0x80000000}, // rounds up to 1: the float below 1 takes its place
        {0xffffff80, 0x80000000, 0xffffff7f, 0x80000000}, // the first draw that rounds up, the last that does not
        {0x80000000, 0x80000000, 0x60000000, 0xa0000000}, // the centre, refused
        {0, 0, 0x70000000, 0x90000000}, // a corner outside the circle, refused
        {1, 0x80000000, 0x7fffffff, 0x80000001, 0x60000000, 0xa0000000}, // on the circle, then beside the centre
        {0xcccccccc, 0xe6666666, 0x60000000, 0xa0000000}, // on the circle's edge
    };
    for (const std::vector<std::uint32_t>& script : scripts) {
        SCOPED_TRACE(script.front());
        ExpectSameDraws(ScriptedEngine(script), 0.5f, 2.0f, 12);
    }
}

} // namespace
