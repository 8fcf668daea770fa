#pragma once

namespace quendry {

// Whether the address sanitizer runs with the tests: its runtime holds address space and
// descriptors of its own, which tests of tight resource limits cannot leave room for.
// g++ says so by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace quendry
