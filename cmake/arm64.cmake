set(QUENDRY_DEBIAN_ARCH arm64)
set(QUENDRY_TRIPLET aarch64-linux-gnu)
set(QUENDRY_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
