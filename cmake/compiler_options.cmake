# Flags every target of the project shares.
function(row_extremes_apply_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
        # Row sums are rounded to single precision after every addition:
        # no contraction, and on 32-bit x86 no x87 extended precision.
        -ffp-contract=off)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR
       (CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "86"))
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
    if(ROW_EXTREMES_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(MINGW)
        # A link time in the program's header would make every build differ.
        target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
    elseif(NOT ROW_EXTREMES_SANITIZE)
        # The hardening that Debian's build flags give every package. The
        # fortified string and I/O functions need the optimizer.
        target_compile_options(${target} PRIVATE -fstack-protector-strong
            $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
        if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
            target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
        endif()
    endif()
    if(ROW_EXTREMES_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
            -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all)
    endif()
endfunction()
