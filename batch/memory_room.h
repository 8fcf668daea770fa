#pragma once

#include <cstddef>
#include <new>

namespace quendry {

// What a run keeps free before it takes more memory for one more worker (its processor's
// buffers, its thread's stack), so that a run short of memory still has room to go on with
// the workers it has.
inline constexpr std::size_t kRoomBesideAWorker = std::size_t{32} << 20;

// True when `bytes` more could be had now. Asks for them untouched and gives them back, so
// it costs no memory.
inline bool HasRoomFor(std::size_t bytes) {
  void* room = ::operator new(bytes, std::nothrow);
  ::operator delete(room);
  return room != nullptr;
}

}  // namespace quendry
