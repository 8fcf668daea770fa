set(QUENDRY_DEBIAN_ARCH s390x)
set(QUENDRY_TRIPLET s390x-linux-gnu)
set(QUENDRY_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
