# Thin wrapper over the CMake presets.
.PHONY: setup run test bench build package asan fuzz format format-check clean

setup:
	./scripts/setup.sh

build: setup
	cmake --preset ci
	cmake --build --preset ci

run: build
	./scripts/run.sh build/ci

# Everything CI runs: the tests, the core tests under the sanitizers, short fuzz runs.
test: build format-check
	ctest --preset ci
	cmake --preset asan
	cmake --build --preset asan --target quendry_core_tests
	ctest --preset asan -L core
	$(MAKE) fuzz

package: build
	cd build/ci && cpack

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

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: setup
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
