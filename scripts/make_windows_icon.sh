#!/usr/bin/env bash
# Makes the program's Windows icon (src/host/windows/solvanta.ico, icon resource 101) from the
# branding image: 16, 24, 32, 48, 64 and 256 pixels, each stored as PNG inside the icon file.
# Run it again after the branding image changes, and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
source_image=src/app/assets/branding/solvanta_logo_icon.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64 256)
for size in "${sizes[@]}"; do
  ffmpeg -loglevel error -y -i "$source_image" -vf "scale=${size}:${size}:flags=lanczos" \
    -pix_fmt rgba "$work/$size.png"
done
python3 - "$work" src/host/windows/solvanta.ico "${sizes[@]}" <<'PY'
import struct, sys
work, target, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, image in zip(sizes, images):
    # Width and height 0 stand for 256.
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
with open(target, "wb") as out:
    out.write(header + entries + b"".join(images))
PY
echo "Wrote src/host/windows/solvanta.ico"
