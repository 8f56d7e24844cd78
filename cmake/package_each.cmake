# Read by cpack once for each generator, when the packages are made.

# Every time stamp in a package is that of the last commit, so that a rebuild
# of the same commit gives the same bytes; a tree without git falls back on
# the time of its top CMakeLists.txt.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${CPACK_ROW_EXTREMES_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_status)
    if(NOT git_status EQUAL 0 OR NOT source_date MATCHES "^[0-9]+$")
        file(TIMESTAMP ${CPACK_ROW_EXTREMES_SOURCE_DIR}/CMakeLists.txt source_date "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${source_date})
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL program debian)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    # The two components installed as one tree, not packed one after the
    # other: packed so, each lists again every folder it shares with the
    # other.
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        ${CPACK_ROW_EXTREMES_BINARY_DIR} row_extremes program /
        ${CPACK_ROW_EXTREMES_BINARY_DIR} row_extremes licence /)
endif()
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
    # Unpacked, an archive makes one folder named after it. Installed into
    # that folder, the archive lists it too, where the top folder that cpack
    # adds to each path has no entry of its own.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /${CPACK_PACKAGE_FILE_NAME})
endif()
