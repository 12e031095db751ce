#!/usr/bin/env bash
# Installs what the project needs, builds the reader and opens the demo publication.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
demo=samples/demo/demo.ezp
for step in scripts/demo.d/*.sh; do
  [ -e "$step" ] && bash "$step" build "$demo"
done
if [ -x build/src/ui/folia ]; then
  exec build/src/ui/folia "$(pwd)/$demo"
else
  exec build/folia-tool check "$demo"
fi
