#ifndef ROW_EXTREMES_MATRIX_HEAP_H
#define ROW_EXTREMES_MATRIX_HEAP_H

#include <cstddef>

// The rows of a large matrix are many blocks of the heap, taken one after
// another. Where the C library and the system let it, the heap grows by all
// of them at once and lies on huge pages, so that filling them costs a page
// fault every 2 MiB instead of every 4 KiB. Elsewhere these do nothing.

// Before the first row: the heap is to grow by size bytes at once.
void prepare_heap_for_rows(std::size_t size);
// After each row: where the heap grew for it, what it grew by is to be
// backed by huge pages, before the rows there are touched.
void heap_row_taken();
// After the last row: the heap grows as it did before.
void heap_rows_taken();

#endif
