#ifndef ROW_EXTREMES_MATRIX_HEAP_H
#define ROW_EXTREMES_MATRIX_HEAP_H

#include <cstddef>
#include <cstdint>

// The rows of a large matrix are many blocks of the heap, taken one after
// another. Where the C library and the system let it, the heap grows by all
// of them at once and lies on huge pages, so that filling them costs a page
// fault every 2 MiB instead of every 4 KiB. Elsewhere these do nothing.

// What the heap was made ready for; its fields are this unit's own.
struct heap_growth {
    bool prepared;
    std::uintptr_t end;
};

// Before the first of count rows of row_size bytes each: the heap is to
// grow by all of them at once, when it next grows.
heap_growth prepare_heap_for_rows(std::size_t count, std::size_t row_size);
// After each row: where the heap grew for it, what it grew by is to be
// backed by huge pages, before the rows there are touched, and it grows as
// it did before from then on.
void heap_row_taken(heap_growth &growth);
// After the last row, or a row that could not be taken.
void heap_rows_taken(heap_growth &growth);
// Whether the heap was made ready: for the tests, which can check how it grew.
bool heap_prepared(const heap_growth &growth);

#endif
