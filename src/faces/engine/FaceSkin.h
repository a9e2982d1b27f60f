#pragma once
// The skin-colour test that every face passes before it is reported: the mouth must be ringed by skin and
// the eyes must sit in skin or in shadow.

#include "DetectedFace.h"
#include "FaceDetector.h"

enum class SkinClass { Dark, Skin, NotSkin };

SkinClass ClassifySkinPixel(unsigned char blue, unsigned char green, unsigned char red);

// Pixels outside the picture are left out of every count.
bool CheckFaceSkin(const ImageBuffer& image, const DetectedFace& face);
