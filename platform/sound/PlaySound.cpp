/*
 * Checks the flags, turns the resource into a span over the module's bytes and hands that to the
 * installed output, or to the device's when none is installed.
 */
#include "PlaySound.h"

#include "ResourceData.h"
#include "SoundOutput.h"

#include <atomic>

namespace {

std::atomic<ISoundOutput*> g_soundOutput{nullptr};

ISoundOutput& CurrentSoundOutput()
{
    ISoundOutput* installed = g_soundOutput;
    return installed ? *installed : DeviceSoundOutput();
}

} // namespace

void SetSoundOutput(ISoundOutput* output)
{
    g_soundOutput = output;
}

BOOL PlaySound(LPCTSTR name, HINSTANCE module, DWORD flags)
{
    // SND_RESOURCE has two bits, so it is compared whole: 0x0004 alone masks to 0x0004, not
    // 0x00040004, and is refused.
    if ((flags & SND_RESOURCE) != SND_RESOURCE || !(flags & SND_ASYNC))
        return FALSE;
    HRSRC resource = FindResource(module, name, u"WAVE");
    const void* bytes = resource ? LockResource(LoadResource(module, resource)) : nullptr;
    if (!bytes)
        return FALSE;
    const std::span<const unsigned char> wave(
        static_cast<const unsigned char*>(bytes), SizeofResource(module, resource));
    return CurrentSoundOutput().Play(wave) ? TRUE : FALSE;
}
