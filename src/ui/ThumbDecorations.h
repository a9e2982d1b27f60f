#pragma once
// The thumbnail view's decoration pictures: three sets (drive, folder, placeholder), each of a large, a medium
// and a small variant, loaded once at start-up from the program's icon resources.

#include "xImage.h"

enum class ThumbDecorationVariant { Large = 0, Medium = 1, Small = 2 };

constexpr int kThumbDecorationSets = 3;
constexpr int kThumbDecorationVariants = 3;

// Indexed [set][variant]; set 0 is the drive, 1 the folder, 2 the placeholder.
extern CxImage g_thumbDecorations[kThumbDecorationSets][kThumbDecorationVariants];

// Decodes the nine pictures from the resource module; false when any is missing (its set then draws nothing).
bool LoadThumbDecorations();
