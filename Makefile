# Thin wrapper over the CMake presets.
.PHONY: setup run test bench build package asan format clean

setup:
	./scripts/setup.sh

build: setup
	cmake --preset ci
	cmake --build --preset ci

run: build
	./scripts/run.sh build/ci

test: build
	ctest --preset ci

package: build
	cd build/ci && cpack

bench: build
	./bench/run.sh

asan: setup
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
