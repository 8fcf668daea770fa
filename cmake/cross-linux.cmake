# Shared by the per-architecture toolchain files: a Debian cross compiler for
# QUENDRY_TRIPLET, libraries for the target unpacked under QUENDRY_TARGET_ROOT, and the
# tests run through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${QUENDRY_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUENDRY_TRIPLET})

get_filename_component(QUENDRY_TARGET_ROOT
                       "${CMAKE_CURRENT_LIST_DIR}/../build/cross/${QUENDRY_DEBIAN_ARCH}/root" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${QUENDRY_TARGET_ROOT} /usr/${QUENDRY_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's loader finds its C and C++ libraries under -L, and ICU's and libgit2's
# (which need each other, so a run path is not enough) through the library path; a few of
# libgit2's still live in /lib.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${QUENDRY_QEMU} -L /usr/${QUENDRY_TRIPLET}
    -E LD_LIBRARY_PATH=${QUENDRY_TARGET_ROOT}/usr/lib/${QUENDRY_TRIPLET}:${QUENDRY_TARGET_ROOT}/lib/${QUENDRY_TRIPLET})

# The linker finds the libraries that the target's libraries load in turn (libgit2's) in
# the unpacked root too.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${QUENDRY_TARGET_ROOT}/usr/lib/${QUENDRY_TRIPLET} -Wl,-rpath-link,${QUENDRY_TARGET_ROOT}/lib/${QUENDRY_TRIPLET}")
