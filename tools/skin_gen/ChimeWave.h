#pragma once
// The transfer window's completion sound: a short rising two-note chime, synthesised at build time.

#include <string>

namespace mlt::skin {

// A RIFF WAVE file: 16-bit mono PCM at 22050 samples a second.
std::string ChimeWave();

} // namespace mlt::skin
