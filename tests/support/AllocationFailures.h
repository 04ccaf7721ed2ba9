// Include once in a test executable whose cases make a real allocation fail
// by asking for more memory than any machine has. Without the sanitizer such
// a request returns null, and so it does with it: AddressSanitizer and
// ThreadSanitizer would otherwise end the run at the request.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORNIVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORNIVEL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ORNIVEL_ADDRESS_SANITIZER)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif
