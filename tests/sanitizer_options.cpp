// A matrix too large for memory must be refused under AddressSanitizer too,
// where its allocator would otherwise end the process. The option holds for
// the test itself and, through the environment, for every program it runs.
#include <cstdlib>

extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

const int options_for_children = setenv("ASAN_OPTIONS", "allocator_may_return_null=1", 0);

} // namespace
