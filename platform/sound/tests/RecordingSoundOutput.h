#pragma once
// The computer's sound output replaced, for the recorder's lifetime, by one that records the waves it is given.

#include "PlaySound.h"

#include <span>
#include <vector>

namespace mlt::test {

class CRecordingSoundOutput final : public ISoundOutput {
public:
    CRecordingSoundOutput() { SetSoundOutput(this); }
    CRecordingSoundOutput(const CRecordingSoundOutput&) = delete;
    CRecordingSoundOutput& operator=(const CRecordingSoundOutput&) = delete;
    ~CRecordingSoundOutput() override { SetSoundOutput(nullptr); }

    bool Play(std::span<const unsigned char> wave) override
    {
        played.push_back(wave);
        return true;
    }

    std::vector<std::span<const unsigned char>> played;
};

} // namespace mlt::test
