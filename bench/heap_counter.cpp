#include "bench/heap_counter.h"

#include <cstdint>
#include <cstdlib>
#include <new>

std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

// Each block carries its size in a 16-byte header, so delete can count it.
void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const std::size_t now = heapNow.fetch_add(n, std::memory_order_relaxed) + n;
  std::size_t peak = heapPeak.load(std::memory_order_relaxed);
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // Through an integer: the compiler cannot follow the header back to the
  // allocation and warns falsely about bounds.
  char* base = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) - 16);
  heapNow.fetch_sub(*reinterpret_cast<std::size_t*>(base), std::memory_order_relaxed);
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
