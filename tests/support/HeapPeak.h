// The most heap bytes a piece of code holds at once, counted through
// AddressSanitizer's allocation hooks: every malloc, new and FreeImage or
// codec allocation of the process, the libraries' own among them. Without
// the sanitizer nothing is counted. Hooks are process-wide: measure only
// while no other thread allocates.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define ORNIVEL_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORNIVEL_HEAP_HOOKS 1
#endif
#endif

#if defined(ORNIVEL_HEAP_HOOKS)
// The sanitizer's allocator interface, declared here as not every compiler
// ships its header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
}
#endif

namespace ornivel::test {

namespace heap_peak_detail {

inline std::atomic<bool> counting{false};
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};

#if defined(ORNIVEL_HEAP_HOOKS)
inline void OnAllocate(const volatile void*, std::size_t size) {
  if (!counting.load(std::memory_order_relaxed)) return;
  const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t known = peak.load();
  while (now > known && !peak.compare_exchange_weak(known, now)) {
  }
}

inline void OnFree(const volatile void* block) {
  if (!counting.load(std::memory_order_relaxed) || !block) return;
  live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)));
}

inline bool Installed() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
  return installed;
}
#endif

}  // namespace heap_peak_detail

// The most heap bytes alive at once while run runs, beyond those alive
// before it (blocks it frees that were made before count against it);
// nullopt in a build without AddressSanitizer.
inline std::optional<std::int64_t> HeapPeakOf(const std::function<void()>& run) {
#if defined(ORNIVEL_HEAP_HOOKS)
  using namespace heap_peak_detail;
  if (!Installed()) return std::nullopt;
  live = 0;
  peak = 0;
  counting = true;
  run();
  counting = false;
  return peak.load();
#else
  run();
  return std::nullopt;
#endif
}

}  // namespace ornivel::test
