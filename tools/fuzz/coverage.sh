#!/bin/bash
# Line coverage of the core and the row builders over a fuzzing corpus: builds
# the fuzz target with clang's source-based coverage (no sanitizers) in
# build/fuzz-coverage, runs every input of the given folders once, and prints
# llvm-cov's report for image/ and views/ (HTML in build/fuzz-coverage/html).
#   bash tools/fuzz/coverage.sh build/fuzz/run/corpus build/fuzz/run/seeds
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -gt 0 ] || { echo "usage: $0 CORPUS_FOLDER..." >&2; exit 64; }
out=build/fuzz-coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DMARROWBY_FUZZ=ON -DMARROWBY_BENCHMARKS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$out" --target marrowby_fuzz
rm -f "$out"/*.profraw
LLVM_PROFILE_FILE="$out/run-%p.profraw" "$out/tools/fuzz/marrowby_fuzz" -runs=0 "$@" 2>&1 |
    grep -E 'INITED|DONE' || true
llvm-profdata merge -sparse "$out"/run-*.profraw -o "$out/corpus.profdata"
sources=$(ls image/*.cpp image/*.h views/*_rows.cpp views/*_rows.h views/ansi_text*.cpp \
          views/hex_text.cpp | grep -v -E '_win32\.cpp$')
llvm-cov report "$out/tools/fuzz/marrowby_fuzz" -instr-profile="$out/corpus.profdata" $sources
llvm-cov show "$out/tools/fuzz/marrowby_fuzz" -instr-profile="$out/corpus.profdata" \
    -format=html -output-dir="$out/html" $sources
echo "HTML report: $out/html/index.html"
