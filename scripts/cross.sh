#!/usr/bin/env bash
# Cross-compiles the window-free tests for other Debian architectures (arm64, and s390x for
# a big-endian one) and runs them under qemu-user. Expects `scripts/setup.sh cross` first.
set -euo pipefail
cd "$(dirname "$0")/.."

test_binaries=(
  tests/text/text_tests
  tests/fsio/fsio_tests
  tests/engine/engine_tests
  tests/batch/batch_tests
  tests/cli/cli_unit_tests
  tests/cli/cli_run_tests
  tests/cli/cli_mode_tests
  tests/cli/cli_walk_tests
  tests/filelist/filelist_core_tests
  tests/samples/samples_core_tests
  tests/base/base_tests
)
# Tests that cannot pass under qemu-user for qemu's reasons, not ours. Debian 12's qemu-user
# lacks openat2, which following a symbolic link of the user's own takes:
excluded_tests=(
  AtomicFileWriterTest.WritesThroughALinkOfTheUsersOwn
  AtomicFileWriterTest.WritesThroughALinkToAnotherFileSystem
  AtomicFileWriterTest.TargetAppearingBeforeTheCommitIsLookedAtLikeAnyTarget
  AtomicFileWriterTest.RefusedTargetsStayUntouched
  InPlaceTest.LinkOfTheUsersOwnIsKeptAndItsFileReplaced
  InPlaceTest.AFileReachedTwiceIsProcessedOnceAndTheSecondEntrySkipped
  RunCliTest.TargetThatIsAnotherInputUnderAnotherNameIsRefused
)

failed=()
for arch in "$@"; do
  build=build/cross/$arch/build
  SECONDS=0
  cmake -S . -B "$build" -G Ninja --toolchain "$PWD/cmake/$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUENDRY_BUILD_WINDOW=OFF -DQUENDRY_WERROR=ON \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    >/dev/null
  # The binaries are run directly, so the tests are never listed through ctest.
  nice cmake --build "$build" --target "${test_binaries[@]##*/}"
  case $arch in
    arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 loader=ld-linux-aarch64.so.1 ;;
    s390x) triplet=s390x-linux-gnu qemu=qemu-s390x loader=ld64.so.1 ;;
  esac
  echo "== $arch: built in $SECONDS s"
  filter=$(IFS=:; echo "-${excluded_tests[*]}")
  for binary in "${test_binaries[@]}"; do
    echo "== $arch: ${binary##*/}"
    # Some libraries (zlib among them) still live in /lib rather than /usr/lib.
    root=$PWD/build/cross/$arch/root
    libraries=/usr/$triplet/lib:$root/usr/lib/$triplet:$root/lib/$triplet
    # The loader is started by name: qemu's -L would show the cross libraries' folder in
    # place of / to every absolute path the tests open, "/" itself included.
    (cd "$(dirname "$build/$binary")" &&
      "$qemu" -E "LD_LIBRARY_PATH=$libraries" "/usr/$triplet/lib/$loader" "./${binary##*/}" \
        --gtest_brief=1 --gtest_filter="$filter") || failed+=("$arch: ${binary##*/}")
  done
  echo "== $arch: built and tested in $SECONDS s"
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'Failed under qemu: %s\n' "${failed[@]}"
  exit 1
fi
