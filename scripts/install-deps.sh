#!/usr/bin/env bash
# Installs from Debian's packages everything the build, the tests, the
# benchmarks, the fuzz targets and the desktop program need.
#
#   scripts/install-deps.sh              the project's list below
#   scripts/install-deps.sh PACKAGE...   only these
#
# With everything present it prints nothing, changes nothing and needs no
# root. Otherwise it says in one line what it installs and waits for a dpkg
# lock held by another apt instead of failing on it.
set -euo pipefail

# Real package names only: a virtual name is never reported as installed.
packages=(
  g++ make cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev
  libcli11-dev nlohmann-json3-dev help2man
  fonts-liberation xvfb xauth poppler-utils
  locales
  libhdf5-dev python3-h5py python3-matplotlib
  pybind11-dev python3-dev python3-numpy python3-pytest python3-tqdm
  munge slurmctld slurmd slurm-client
)
[ $# -gt 0 ] && packages=("$@")

lock_wait=${TALLOWMERE_DPKG_LOCK_WAIT:-600} # seconds

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: missing ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
apt_options=(-qq -o "DPkg::Lock::Timeout=${lock_wait}")
"${sudo[@]}" apt-get "${apt_options[@]}" update >/dev/null
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${apt_options[@]}" install -y --no-install-recommends \
  "${missing[@]}" >/dev/null
