#!/usr/bin/env bash
# Rewrites the face engine's compiled-in cascade tables from Debian's opencv-data package.
#   tools/cascade_converter/regenerate.sh <cascade_converter program> [output folder]
set -euo pipefail

converter=$1
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/../../src/faces/engine/cascades}
cascades=/usr/share/opencv4/haarcascades

"$converter" "$cascades/haarcascade_frontalface_default.xml" g_builtInFaceCascade "$out/FaceCascade.cpp"
"$converter" "$cascades/haarcascade_eye.xml" g_builtInEyeCascade "$out/EyeCascade.cpp"
"$converter" "$cascades/haarcascade_smile.xml" g_builtInMouthCascade "$out/MouthCascade.cpp"
