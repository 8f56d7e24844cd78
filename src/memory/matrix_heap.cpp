#include "memory/matrix_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
// glibc's own pad: what the heap grows by beyond each request.
constexpr int usual_top_pad = 128 * 1024;
// A matrix smaller than a few huge pages gains nothing from them.
constexpr std::size_t least_worth_it = 4 * huge_page;
// What glibc adds to each block of the heap: its size word, and the
// rounding to 16 bytes.
constexpr std::size_t block_overhead = 16;

std::uintptr_t current_heap_end()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

} // namespace

heap_growth prepare_heap_for_rows(std::size_t count, std::size_t row_size)
{
    heap_growth growth{false, current_heap_end()};
    // mallopt takes an int.
    if (count == 0 || row_size + block_overhead > static_cast<std::size_t>(INT32_MAX) / count)
        return growth;
    std::size_t size = count * (row_size + block_overhead);
    if (size >= least_worth_it)
        growth.prepared = mallopt(M_TOP_PAD, static_cast<int>(size)) == 1;
    return growth;
}

void heap_row_taken(heap_growth &growth)
{
    if (!growth.prepared)
        return;
    // Reading the end costs no call to the system; it moves once, by the
    // whole matrix. The row that made it move has touched the first page of
    // the growth, which stays a small one.
    std::uintptr_t end = current_heap_end();
    if (end == growth.end)
        return;
    std::uintptr_t from = (growth.end + huge_page - 1) & ~(huge_page - 1);
    if (end > from)
        madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE);
    heap_rows_taken(growth);
}

void heap_rows_taken(heap_growth &growth)
{
    if (growth.prepared)
        mallopt(M_TOP_PAD, usual_top_pad);
    growth.prepared = false;
}

#else

heap_growth prepare_heap_for_rows(std::size_t, std::size_t)
{
    return {false, 0};
}

void heap_row_taken(heap_growth &)
{
}

void heap_rows_taken(heap_growth &)
{
}

#endif

bool heap_prepared(const heap_growth &growth)
{
    return growth.prepared;
}
