# Read by ctest after the discovered tests: labels for the tests that need
# something of the machine that an emulator such as qemu-user does not give,
# so that a run under one can leave them out by label (ctest -LE). Each label
# names that need; a test that needs none runs everywhere.
#   address_space_limit: the program is started with RLIMIT_AS set, which
#     qemu-user takes from the emulated program and then ignores.
#   highest_signals: the program is sent SIGRTMAX, for which (as for the
#     signal below it) qemu-user has no host signal: kill gives EINVAL.
foreach(test IN LISTS program_tests_TESTS)
    if(test MATCHES "^program\\.matrix_too_large_for_memory_is_refused_before_any_prompt$"
            OR test MATCHES "^terminal/terminal_memory\\.")
        set_tests_properties("${test}" PROPERTIES LABELS address_space_limit)
    elseif(test MATCHES "^terminal/terminal_signals\\..*/real_time_last( |$)")
        set_tests_properties("${test}" PROPERTIES LABELS highest_signals)
    endif()
endforeach()
