#include "ChimeWave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace mlt::skin {

namespace {

constexpr int kSampleRate = 22050;
constexpr int kBitsPerSample = 16;

struct ChimeNote {
    double frequency; // Hz
    double start; // seconds
    double decay; // seconds for the note to fall to 1/e
};

// A bell-like note: the fundamental with a quieter octave, a soft attack and an exponential fade.
double NoteSample(const ChimeNote& note, double time)
{
    const double t = time - note.start;
    if (t < 0)
        return 0;
    constexpr double kAttack = 0.005;
    const double envelope = std::min(1.0, t / kAttack) * std::exp(-t / note.decay);
    const double phase = 2 * std::numbers::pi * note.frequency * t;
    return envelope * (std::sin(phase) + 0.3 * std::sin(2 * phase));
}

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string ChimeWave()
{
    // C6 then G6: a rising fifth reads as "done" rather than as a warning.
    const ChimeNote notes[] = {{1046.5, 0.0, 0.12}, {1568.0, 0.14, 0.2}};
    constexpr double kLength = 0.7;
    constexpr double kLevel = 0.35 * 32767 / 1.3;
    // The tail fades to silence, so that the end does not click.
    constexpr double kFadeOut = 0.05;
    const int sampleCount = static_cast<int>(kLength * kSampleRate);
    std::vector<std::int16_t> samples(sampleCount);
    for (int n = 0; n < sampleCount; ++n) {
        const double time = static_cast<double>(n) / kSampleRate;
        double value = 0;
        for (const ChimeNote& note : notes)
            value += NoteSample(note, time);
        const double fade = std::min(1.0, (kLength - time) / kFadeOut);
        samples[n] = static_cast<std::int16_t>(std::lround(kLevel * fade * value));
    }

    constexpr int kBlockAlign = kBitsPerSample / 8;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
    std::string wave = "RIFF";
    AppendLittleEndian(wave, 36 + dataSize, 4);
    wave += "WAVEfmt ";
    AppendLittleEndian(wave, 16, 4);
    AppendLittleEndian(wave, 1, 2); // PCM
    AppendLittleEndian(wave, 1, 2); // mono
    AppendLittleEndian(wave, kSampleRate, 4);
    AppendLittleEndian(wave, kSampleRate * kBlockAlign, 4);
    AppendLittleEndian(wave, kBlockAlign, 2);
    AppendLittleEndian(wave, kBitsPerSample, 2);
    wave += "data";
    AppendLittleEndian(wave, dataSize, 4);
    for (const std::int16_t sample : samples)
        AppendLittleEndian(wave, static_cast<std::uint16_t>(sample), 2);
    return wave;
}

} // namespace mlt::skin
