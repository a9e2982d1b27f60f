#pragma once
// Playing a sound from a module's resources, in the one form the program uses: a wave resource (type "WAVE")
// played asynchronously, so that no window ever waits for a sound. A new sound ends the one still playing.
// Where the computer has no audio output (a server, a CI machine) the call does nothing and returns FALSE at
// once, without a word to the user. Tests install a recording output instead.

#include "WinUser.h"

#include <span>

constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_RESOURCE = 0x00040004;

// name: the resource's id (MAKEINTRESOURCE) in module. FALSE unless both SND_RESOURCE and SND_ASYNC are given,
// when the module has no such wave, and when the output cannot play it. There is no default sound to fall back
// on, so SND_NODEFAULT changes nothing.
BOOL PlaySound(LPCTSTR name, HINSTANCE module, DWORD flags);

class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    // Starts playing a RIFF WAVE file and returns without waiting for it; the bytes outlive the playing (they
    // are a module's). False when the sound cannot be played.
    virtual bool Play(std::span<const unsigned char> wave) = 0;
};

// Installs the output (null restores the computer's); the caller keeps it alive while installed.
void SetSoundOutput(ISoundOutput* output);
