#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing; with
# --fuzz also clang and its run-time libraries (libFuzzer and the sanitizers) for tests/fuzz.
set -euo pipefail
# telnet, socat and tmux: the end-to-end tests' real clients and the caller's terminal;
# systemd for systemd-socket-activate, the socket service the door server's tests start
# lhall under (nothing of systemd runs: the tool starts on its own).
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev telnet socat tmux systemd)
# libclang-rt-dev holds libFuzzer; clang only recommends it.
[ "${1:-}" = "--fuzz" ] && packages+=(clang libclang-rt-dev)
need=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
