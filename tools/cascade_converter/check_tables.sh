#!/usr/bin/env bash
# Fails when the committed cascade tables differ from what the converter makes of Debian's cascade files.
#   tools/cascade_converter/check_tables.sh <cascade_converter program> <committed tables folder>
set -euo pipefail

converter=$1
committed=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT

"$(dirname "$0")/regenerate.sh" "$converter" "$fresh"
for table in FaceCascade.cpp EyeCascade.cpp MouthCascade.cpp; do
  if ! cmp -s "$fresh/$table" "$committed/$table"; then
    echo "$table is not what tools/cascade_converter makes of the cascade files: rerun regenerate.sh" >&2
    exit 1
  fi
done
echo "cascade tables are current"
