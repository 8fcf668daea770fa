# Thin wrapper over the CMake presets.
.PHONY: setup run test sanitized bench build package screenshot asan fuzz cross format format-check clean

setup:
	./scripts/setup.sh

build: setup
	cmake --preset ci
	cmake --build --preset ci

run: build
	./scripts/run.sh build/ci

# Every test on this machine: the format check first, the build, every test in parallel,
# then one clang build with the sanitizers for the core tests and short fuzz runs.
# The cross-built tests are `make cross`; CI runs both.
JOBS := $(shell nproc)

test: format-check build
	ctest --preset ci -j $(JOBS)
	$(MAKE) sanitized

# The core tests under the address and undefined-behaviour sanitizers, and the fuzz
# targets from the same build.
sanitized: setup
	cmake --preset asan
	cmake --build --preset asan --target quendry_core_tests quendry_fuzz_targets
	ctest --preset asan -L core -j $(JOBS)
	./tests/fuzz/run.sh build/asan

package: build
	cd build/ci && cpack

# Takes the README's picture of the window (docs/screenshot.png) anew from the end-to-end test.
screenshot: build
	ctest --preset ci -R '^window_e2e$$'
	mkdir -p docs
	cp build/ci/tests/e2e/quendry_after_run.png docs/screenshot.png

bench: build
	./bench/run.sh

asan: setup
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j $(JOBS)

fuzz: setup
	cmake --preset asan
	cmake --build --preset asan --target quendry_fuzz_targets
	./tests/fuzz/run.sh build/asan

# The window-free tests cross-built for arm64 and for big-endian s390x, run under qemu-user.
cross:
	./scripts/setup.sh cross
	./scripts/cross.sh arm64 s390x

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
