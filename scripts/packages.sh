# The Debian packages the build and the tests need; ensure_packages installs
# only those that are missing, so a second run installs nothing. Given
# package names, it sees to those alone.
MARROWBY_PACKAGES=(
    g++ cmake ninja-build pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools fakeroot
    wine wine64 fonts-wine xvfb xauth fonts-wqy-microhei imagemagick xdotool locales
    clang libclang-rt-14-dev llvm
    python3 python3-pefile python3-pil python3-dask python3-distributed valgrind
    man-db groff-base
)

ensure_packages() {
    local missing=()
    local package
    local wanted=("$@")
    [ ${#wanted[@]} -gt 0 ] || wanted=("${MARROWBY_PACKAGES[@]}")
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}
