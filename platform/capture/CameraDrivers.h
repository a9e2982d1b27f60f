#pragma once
// The computer's cameras through the toolkit's multimedia module (V4L2 devices on Linux).

#include "CaptureSource.h"

std::vector<CString> GetCameraDescriptions();
std::unique_ptr<ICaptureSource> OpenCamera(int index);
