# Packages made by cpack: a .tar.gz and a .deb on Linux, a .zip on Windows.
set(CPACK_PACKAGE_NAME row_extremes)
set(CPACK_PACKAGE_VENDOR "row_extremes")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds the rows of a square matrix with the largest and smallest sum")
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    else()
        set(CPACK_SYSTEM_NAME win32)
    endif()
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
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
