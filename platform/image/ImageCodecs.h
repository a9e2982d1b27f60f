#pragma once
// Reading and writing pictures by the library's type numbers.

#include "Codecs.h"
#include "ImageTypes.h"

// Decodes data expected to be of the given type. Data that carries the signature of another format is read as
// that format; decodedType tells which one was read. False for types without a reader (wmf, emf) and for
// anything that does not decode.
bool DecodePicture(
    InputBytes data, DWORD imageType, const DecodeOptions& options, DecodedPicture& picture, DWORD& decodedType);
bool EncodePicture(const CDib& dib, AlphaBytes alpha, DWORD imageType, EncodedBytes& out);
