# Sourced by ./play and ./test: installs the Debian packages the build needs, once.
# Usage: kestrune_install_deps PACKAGE...   (only the missing ones are installed)

KESTRUNE_BUILD_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libepoxy-dev
  libbox2d-dev libenet-dev libsqlite3-dev nlohmann-json3-dev libstb-dev libgtest-dev libgmock-dev
  libbenchmark-dev python3 fonts-bebas-neue fonts-dejavu-core fonts-wqy-microhei libfluidsynth3
  timgm6mb-soundfont redis-server libhiredis-dev"

kestrune_install_deps() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "kestrune: these packages are missing: ${missing[*]}" >&2
      echo "kestrune: run this script as root, or install sudo, or install them yourself." >&2
      return 1
    fi
  fi
  echo "kestrune: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q || return 1
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
}
