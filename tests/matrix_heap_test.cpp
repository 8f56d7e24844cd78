#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <unistd.h>
#endif

#include "memory/matrix_heap.h"

namespace {

// The heap grows by the rows once, and by no more than they take: a second
// growth as large would count against the address space, and refuse a
// matrix that fits it. Rows of many sizes, as the matrix of each order takes
// them, with what the heap held before left as it is.
TEST(matrix_heap, grows_once_by_what_the_rows_take)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap is made ready with glibc alone";
#else
    for (std::size_t n : {1500u, 2048u, 3000u, 3500u, 4000u, 4096u, 4500u, 5000u}) {
        const std::size_t row_size = n * sizeof(float);
        auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
        heap_growth growth = prepare_heap_for_rows(n, row_size);
        if (!heap_prepared(growth))
            GTEST_SKIP() << "the allocator takes no advice here (a sanitizer's, or the pad refused)";
        std::vector<void *> rows(n);
        for (std::size_t i = 0; i < n; ++i) {
            rows[i] = std::malloc(row_size);
            ASSERT_NE(rows[i], nullptr);
            heap_row_taken(growth);
        }
        heap_rows_taken(growth);
        auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
        EXPECT_LE(end - start, n * (row_size + 16) + (std::size_t{1} << 20)) << "n = " << n;
        for (void *row : rows)
            std::free(row);
    }
#endif
}

} // namespace
