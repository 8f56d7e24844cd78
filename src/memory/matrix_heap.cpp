#include "memory/matrix_heap.h"

#include <cstdint>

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

bool prepared = false;
// Where the heap ended when last looked at.
std::uintptr_t heap_end = 0;

std::uintptr_t current_heap_end()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

} // namespace

void prepare_heap_for_rows(std::size_t size)
{
    prepared = size >= least_worth_it && size <= static_cast<std::size_t>(INT32_MAX);
    if (prepared)
        prepared = mallopt(M_TOP_PAD, static_cast<int>(size)) == 1;
    heap_end = current_heap_end();
}

void heap_row_taken()
{
    if (!prepared)
        return;
    // Reading the end costs no call to the system; it moves once, by the
    // whole matrix. The row that made it move has touched the first page of
    // the growth, which stays a small one.
    std::uintptr_t end = current_heap_end();
    if (end == heap_end)
        return;
    std::uintptr_t from = (heap_end + huge_page - 1) & ~(huge_page - 1);
    if (end > from)
        madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE);
    heap_end = end;
}

void heap_rows_taken()
{
    if (prepared)
        mallopt(M_TOP_PAD, usual_top_pad);
    prepared = false;
}

#else

void prepare_heap_for_rows(std::size_t)
{
}

void heap_row_taken()
{
}

void heap_rows_taken()
{
}

#endif
