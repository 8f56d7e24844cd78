# What gets installed, and the packages cpack makes of it: a .tar.gz and a
# .deb on Linux, a .zip on Windows. Made twice from one commit, in any build
# folder, each package is byte for byte the same.
set(row_extremes_doc_dir share/doc/row-extremes)

# Text files for Windows get CR LF line ends.
function(row_extremes_write_crlf source destination)
    file(READ ${source} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${destination} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# The licence in the machine-readable form Debian reads, made from LICENSE so
# that the two cannot differ.
function(row_extremes_write_debian_copyright destination)
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE lines)
    set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
    string(APPEND text "Upstream-Name: ${PROJECT_NAME}\n\nFiles: *\n")
    set(body OFF)
    foreach(line IN LISTS lines)
        if(NOT body)
            if(line MATCHES "^Copyright \\(c\\) (.+)$")
                string(APPEND text "Copyright: ${CMAKE_MATCH_1}\nLicense: Expat\n")
                set(body ON)
                set(leading ON)
            endif()
        elseif(line STREQUAL "")
            if(NOT leading)
                string(APPEND text " .\n")
            endif()
        else()
            string(APPEND text " ${line}\n")
            set(leading OFF)
        endif()
    endforeach()
    if(NOT body)
        message(FATAL_ERROR "LICENSE holds no line \"Copyright (c) YEAR HOLDER\"")
    endif()
    file(WRITE ${destination} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
endfunction()

# gzip -n leaves the file's name and time out, so the result depends on the
# text alone.
function(row_extremes_gzip source output)
    get_filename_component(name ${source} NAME)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND gzip -n -9 -f ${copy}
        DEPENDS ${source}
        VERBATIM)
    set(${output} ${copy}.gz PARENT_SCOPE)
endfunction()

if(WIN32)
    # The zip holds the program and two short texts beside it, in one folder,
    # nothing else.
    install(TARGETS row_extremes RUNTIME DESTINATION .)
    row_extremes_write_crlf(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt ${PROJECT_BINARY_DIR}/README.txt)
    row_extremes_write_crlf(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
    # A native Debian package states its own history; its version must be
    # the one being packaged.
    file(STRINGS ${PROJECT_SOURCE_DIR}/doc/changelog changelog_top LIMIT_COUNT 1)
    if(NOT changelog_top MATCHES "^row-extremes \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "doc/changelog does not begin with version ${PROJECT_VERSION}: ${changelog_top}")
    endif()
    row_extremes_gzip(${PROJECT_SOURCE_DIR}/doc/row_extremes.1 manual_page)
    row_extremes_gzip(${PROJECT_SOURCE_DIR}/doc/changelog changelog)
    add_custom_target(row_extremes_docs ALL DEPENDS ${manual_page} ${changelog})
    row_extremes_write_debian_copyright(${PROJECT_BINARY_DIR}/copyright)

    install(TARGETS row_extremes RUNTIME DESTINATION bin COMPONENT program)
    install(FILES ${manual_page} DESTINATION share/man/man1 COMPONENT program)
    install(FILES README.md DESTINATION ${row_extremes_doc_dir} COMPONENT program)
    # Debian wants the licence as its copyright file and nowhere else; the
    # archive carries it as it is.
    install(FILES LICENSE DESTINATION ${row_extremes_doc_dir} COMPONENT licence)
    install(FILES ${PROJECT_BINARY_DIR}/copyright ${changelog} DESTINATION ${row_extremes_doc_dir}
        COMPONENT debian)
endif()

set(CPACK_PACKAGE_NAME row_extremes)
set(CPACK_PACKAGE_VENDOR "row_extremes")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds the rows of a square matrix with the largest and smallest sum")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
# Read by cpack when it runs: the time stamp of the last commit, and which
# components each generator takes.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_each.cmake)
set(CPACK_ROW_EXTREMES_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_ROW_EXTREMES_BINARY_DIR ${PROJECT_BINARY_DIR})
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
else()
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    # Debian package names allow no underscore.
    set(CPACK_DEBIAN_PACKAGE_NAME row-extremes)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION math)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "row_extremes maintainers <maintainers@row-extremes.invalid>")
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "row_extremes asks for the order n of a square matrix and for its n x n\n"
        "real elements, typed or piped, prints the matrix back, and reports the\n"
        "row with the largest and the row with the smallest single-precision row\n"
        "sum, each with its sum. It then waits for one key press at the terminal.")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
