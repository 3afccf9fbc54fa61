#pragma once
// Heap allocations counted while a benchmark's measured code runs (the program's operator new is
// replaced once, in alloc_count.cpp); everything else pays one relaxed load.
namespace tf::bench {

void CountAllocations(bool on);
long Allocations();
void ResetAllocations();

}  // namespace tf::bench
