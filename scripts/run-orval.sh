#!/usr/bin/env bash
# Installs what is missing, builds, and starts ORVAL on a scratch copy of the
# sample scheduler directory (the samples themselves stay untouched).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
scratch="$top/scratch"
rm -rf "$scratch"
cp -r "$top/samples/data" "$scratch"
cd "$scratch"
if [ -x "$top/build/bin/orval" ]; then
  exec "$top/build/bin/orval" "$@"
fi
exec "$top/build/bin/pckeys"
