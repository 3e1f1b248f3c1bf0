#pragma once
// Requests to the system about large blocks of memory, by whole pages.
#include <cstddef>

// Maps `bytes` of fresh zero pages (not touched: each page is given its
// memory when first written). Null when the system refuses.
void* MapZeroPages(size_t bytes);
void UnmapPages(void* p, size_t bytes);

// Asks that the whole pages inside [p, p + bytes) be backed by huge pages
// when first touched. A request: refusal is silent.
void AdviseHugePages(void* p, size_t bytes);

// Gives the whole pages inside [p, p + bytes) back to the system; they read
// as zeros afterwards (and are given memory anew when written).
void ReleasePages(void* p, size_t bytes);

// The same for a large block, by several threads at once (the system gives
// the pages of disjoint parts back side by side); small blocks on the
// calling thread.
void ReleasePagesInParallel(void* p, size_t bytes);
