#pragma once
// The computer's default audio output, played through the toolkit on the user-interface thread.

#include "PlaySound.h"

ISoundOutput& DeviceSoundOutput();
