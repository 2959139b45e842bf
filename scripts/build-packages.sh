#!/usr/bin/env bash
# Builds DOS VORN's packages from this checkout in one command: a release build in
# build-packages/ (prefix /usr, the shared terminal libraries, the distribution's hardening
# flags), then build-packages/vorn_VERSION_ARCH.deb and, where rpmbuild is installed,
# build-packages/vorn-VERSION-1.ARCH.rpm. VORN_JOBS=N builds with N jobs (default: one a
# processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh packaging
out=build-packages
generator=()
if [ ! -f "$out/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
# The shared terminal libraries, as a distribution wants them (no embedded copies).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$out" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVORN_TESTS=OFF -DVORN_BENCH=OFF -DVORN_STATIC_TERMINAL_LIBRARIES=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out" -j"${VORN_JOBS:-$(nproc)}"
generators=(DEB)
command -v rpmbuild >/dev/null && generators+=(RPM)
for g in "${generators[@]}"; do (cd "$out" && cpack -G "$g" >/dev/null); done
ls "$out"/vorn*.deb "$out"/vorn*.rpm 2>/dev/null
