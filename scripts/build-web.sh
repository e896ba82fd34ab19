#!/usr/bin/env bash
# build-web.sh [BUILD_DIR]: builds the game for the browser into BUILD_DIR/site (default build-web/site):
# the page, the app's .js and .wasm, its packed assets, the web app manifest with its icons and the
# service worker. SDL2, SDL2_image, SDL2_ttf (with FreeType), SDL2_mixer and SQLite are built for
# WebAssembly from Debian's source packages once per machine, into a cache outside the tree
# (${XDG_CACHE_HOME:-$HOME/.cache}/cribbage-web); later runs reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
case "${1:-}" in
  -h|--help)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
esac
build=${1:-build-web}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs=${CRIB_JOBS:-$(nproc)}

bash scripts/deps-web.sh
cache="${XDG_CACHE_HOME:-$HOME/.cache}/cribbage-web"
prefix="$cache/prefix"
# Emscripten's optimiser reads JavaScript with acorn, which Debian's emscripten leaves to npm.
export NODE_PATH="$cache/node/node_modules${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$cache/src" "$cache/build" "$prefix"

step=0
steps=7
progress() {
  step=$((step + 1))
  echo "[build-web $step/$steps] $*"
}

# fetch PACKAGE: the unpacked Debian source package of PACKAGE in the cache; prints its folder.
fetch() {
  local package=$1 dir
  dir=$(find "$cache/src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -n 1)
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source "$package" >&2)
    dir=$(find "$cache/src" -maxdepth 1 -type d -name "$package-[0-9]*" | sort | tail -n 1)
  fi
  [ -n "$dir" ] || { echo "build-web: no source of $package" >&2; exit 1; }
  echo "$dir"
}

# cmake_build SOURCE BUILD [CMAKE_OPTIONS...], configure_build SOURCE BUILD [CONFIGURE_OPTIONS...]:
# one library's build for WebAssembly, installed into the cache's prefix.
cmake_build() {
  local dir=$1 build=$2
  shift 2
  emcmake cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$build" -j "$jobs" &&
    cmake --install "$build"
}
configure_build() {
  local dir=$1 build=$2
  shift 2
  mkdir -p "$build"
  # Debian's source leaves the configure script to be made, as its own build does.
  { [ -x "$dir/configure" ] || (cd "$dir" && autoreconf -ivf); } &&
    (cd "$build" &&
     emconfigure "$dir/configure" --prefix="$prefix" --disable-shared --enable-static "$@" &&
     emmake make -j "$jobs" && emmake make install)
}

# library PACKAGE [--configure] [OPTIONS...]: builds and installs one library into the cache's
# prefix, once: with CMake, or with the package's configure script.
library() {
  local package=$1 how=cmake_build dir stamp log
  shift
  if [ "${1:-}" = --configure ]; then
    how=configure_build
    shift
  fi
  dir=$(fetch "$package")
  stamp="$prefix/.built-$(basename "$dir")"
  if [ -f "$stamp" ]; then
    progress "$(basename "$dir"): built already, in $prefix"
    return
  fi
  progress "$(basename "$dir"): building for WebAssembly (log: $cache/build/$package.log)"
  log="$cache/build/$package.log"
  rm -rf "$cache/build/$package"
  if ! "$how" "$dir" "$cache/build/$package" "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-web: building $package failed; the whole log is $log" >&2
    exit 1
  fi
  touch "$stamp"
}

library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
library freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
library libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_JPG_SAVE=OFF
library libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
library libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF

# SHA-256 and ChaCha20 of the checkable deals; plain C, no threads, no assembly.
library libsodium --configure --host=wasm32-unknown-emscripten --without-pthreads --disable-ssp --disable-asm --disable-pie

# sqlite3: the amalgamation (one sqlite3.c), made natively from Debian's source tree with its own
# tools, then compiled for WebAssembly alone: the page has one thread, loads no extensions, and
# holds its one connection to the records in exclusive mode, so that the write-ahead log keeps its
# index in memory rather than in shared memory, which a page does not have. pkg-config finds it as
# it finds Debian's.
sqlite() {
  local dir stamp log work
  dir=$(fetch sqlite3)
  stamp="$prefix/.built-$(basename "$dir")"
  if [ -f "$stamp" ]; then
    progress "$(basename "$dir"): built already, in $prefix"
    return
  fi
  progress "$(basename "$dir"): building for WebAssembly (log: $cache/build/sqlite3.log)"
  log="$cache/build/sqlite3.log"
  work="$cache/build/sqlite3"
  rm -rf "$work"
  mkdir -p "$work" "$prefix/include" "$prefix/lib"
  if ! { (cd "$work" && "$dir/configure" --disable-tcl && make sqlite3.c) &&
         emcc -O2 -c "$work/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
           -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 &&
         emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o" &&
         cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$prefix/include/" &&
         mkdir -p "$prefix/lib/pkgconfig" &&
         printf 'prefix=%s\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${prefix}/lib -lsqlite3\nCflags: -I${prefix}/include\n' \
           "$prefix" "$(basename "$dir" | sed 's/^sqlite3-//')" >"$prefix/lib/pkgconfig/sqlite3.pc"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-web: building sqlite3 failed; the whole log is $log" >&2
    exit 1
  fi
  touch "$stamp"
}
sqlite

progress "the game for the browser, into $build/site"
# The art generator runs natively: a native configuration beside the browser's draws the art.
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/native" -j "$jobs" --target crib_assets artgen
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCRIB_WEB_NATIVE_BIN="$build/native/bin" >/dev/null
cmake --build "$build" -j "$jobs" --target crib_site
echo "build-web: the site is in $build/site; serve that folder over HTTP and open index.html"
