#!/usr/bin/env bash
# Makes the pictures under doc/images/ from real runs of lhall: the caller's menu, the sysop's
# console, an attached console and the sample door's title screen. The clock is fixed (the
# status lines show it) with libfaketime, which needs a dynamically linked lhall, so the
# pictures have a build directory of their own. Running it again gives the same files byte
# for byte. Its packages (libpng and libfaketime) are needed by this script only.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PICTURES_BUILD:-build-pictures}

bash scripts/install-deps.sh
need=()
for pkg in libpng-dev faketime; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
faketime=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n 1)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_TESTS=OFF -DHW_PICTURES=ON \
  -DHW_STATIC_LHALL=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target pictures
"$build/pictures" --out doc/images --faketime "$faketime"
