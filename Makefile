# Thin wrapper over the CMake presets.
.PHONY: setup run test bench build package screenshot asan fuzz cross format format-check clean

setup:
	./scripts/setup.sh

build: setup
	cmake --preset ci
	cmake --build --preset ci

run: build
	./scripts/run.sh build/ci

# Everything CI runs: the tests, the core tests under the sanitizers, short fuzz runs, the
# window-free tests built for other architectures.
test: build format-check
	ctest --preset ci
	cmake --preset asan
	cmake --build --preset asan --target quendry_core_tests
	ctest --preset asan -L core
	$(MAKE) fuzz
	$(MAKE) cross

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
	ctest --preset asan

fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz
	./tests/fuzz/run.sh build/fuzz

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
