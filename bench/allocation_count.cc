// The process's allocation functions are taken over here and handed on to
// the C library's own (glibc exports them under these names). Taking over
// malloc rather than operator new alone catches the C library too: stdio
// buffers, locale data, anything that reaches the heap.
//
// No standard header is included, so that none of their declarations (with
// their attributes) meets these definitions.

#include "allocation_count.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t number, size_t size);
void* __libc_realloc(void* old, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

long allocations = 0;

void count() { __atomic_fetch_add(&allocations, 1, __ATOMIC_RELAXED); }

}  // namespace

long allocationCount() { return __atomic_load_n(&allocations, __ATOMIC_RELAXED); }

extern "C" {

void* malloc(size_t size) {
  count();
  return __libc_malloc(size);
}

void* calloc(size_t number, size_t size) {
  count();
  return __libc_calloc(number, size);
}

void* realloc(void* old, size_t size) {
  count();
  return __libc_realloc(old, size);
}

void* memalign(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
  count();
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  void* memory = __libc_memalign(alignment, size);
  if (memory == nullptr) return 12;  // ENOMEM
  *result = memory;
  return 0;
}

}  // extern "C"
