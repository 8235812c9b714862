// Heap in use and its peak, counted by the global allocation functions in
// heap_counter.cpp, for the benchmarks that report what a step holds.
#pragma once

#include <atomic>
#include <cstddef>

extern std::atomic<std::size_t> heapNow;
extern std::atomic<std::size_t> heapPeak;
