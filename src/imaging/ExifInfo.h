#pragma once
// ExifInfo: the Exif record of one picture, as the Exif reader fills it from a JPEG file's Exif block, comment
// and frame header. Texts are 8-bit and NUL-terminated. A value-initialised record (ExifInfo{}) is all zero.

#include "WinTypes.h"

struct ExifInfo {
    char version[5] = {};
    char cameraMake[32] = {};
    char cameraModel[40] = {};
    // "YYYY:MM:DD HH:MM:SS" when the picture was taken.
    char dateTime[20] = {};
    // The size of the picture as it is seen: the frame header's, turned as the orientation says.
    int height = 0;
    int width = 0;
    // 1..8, else 0.
    int orientation = 0;
    int isColor = 0;
    // The frame header's marker code (the coding process).
    int process = 0;
    int flashUsed = 0;
    float focalLength = 0;
    float exposureTime = 0;
    float apertureFNumber = 0;
    float distance = 0;
    // The sensor ("CCD") width in inches: the largest pixel dimension over the focal-plane resolution.
    float ccdWidth = 0;
    float exposureBias = 0;
    int lightSource = 0;
    // 0 automatic, 1 manual: what the picture information page shows as the white balance.
    int whiteBalance = 0;
    int meteringMode = 0;
    int exposureProgram = 0;
    int isoEquivalent = 0;
    int compressionLevel = 0;
    float focalPlaneXRes = 0;
    float focalPlaneYRes = 0;
    float focalPlaneUnits = 0;
    float xResolution = 0;
    float yResolution = 0;
    float resolutionUnit = 0;
    float brightness = 0;
    char comments[1000] = {};
    // Into the Exif segment the reader keeps: valid while the reader lives.
    const BYTE* thumbnailPointer = nullptr;
    unsigned thumbnailSize = 0;
    bool isExif = false;
};
