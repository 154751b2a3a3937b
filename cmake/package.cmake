# The Windows release: small programs and the zip that carries them.
#
#   cmake --preset package && cmake --build --preset package
#   cd build/package && cpack          (scripts/package.sh does all this,
#                                       and the same with package-x86)
#
# Two zips, one per Windows: marrowby-VERSION-windows-x86_64.zip (x64) and
# marrowby-VERSION-windows-x86.zip (32-bit x86), alike but for the programs.
# Each is for Windows users: marrowby.exe, marrowby-dump.exe, marrowby.html
# (the windows in a browser, built by the web preset: MARROWBY_WEB_PAGE), the
# user's guide in Chinese and in English (docs/guide/, hand-written HTML that
# opens with a double-click) with its pictures in pictures/, LICENSE,
# VERSION.txt (the version, the commit and where the source code is), and
# SHA256SUMS (the SHA-256 of every other file). The developers' README stays
# in the repository. tests/release/zip_guide_check.py checks what a zip holds.
if(NOT WIN32)
    return()
endif()

set(MARROWBY_PROGRAMS marrowby marrowby-dump)

# Release programs carry no symbol table.
foreach(program ${MARROWBY_PROGRAMS})
    target_link_options(${program} PRIVATE $<$<CONFIG:Release>:-s>)
endforeach()

# ---- What the zip holds -----------------------------------------------------
# One component, so that CPack lists the files in name order (without one it
# takes them in the order the file system returns them).
# The pictures the guides show, from docs/ (the README shows them too).
set(MARROWBY_GUIDES guide-en.html guide-zh.html)
set(MARROWBY_GUIDE_PICTURES
    about-box.png browser-page.png data-directory-window.png export-window.png import-window.png
    invalid-pe-message.png main-window.png main-window-64-bit.png open-file-dialog.png
    section-window.png)
list(TRANSFORM MARROWBY_GUIDES PREPEND ${PROJECT_SOURCE_DIR}/docs/guide/ OUTPUT_VARIABLE guide_files)
list(TRANSFORM MARROWBY_GUIDE_PICTURES PREPEND ${PROJECT_SOURCE_DIR}/docs/
     OUTPUT_VARIABLE picture_files)
# VERSION.txt: the version, the commit the zip is built from and where its
# source code is (marrowby-VERSION-source.tar.gz, which scripts/package.sh
# makes beside the zips). The commit is git's; a copy of the sources made by
# git archive has it in cmake/source_commit.txt (.gitattributes).
set(MARROWBY_SOURCE_COMMIT "")
execute_process(COMMAND git rev-parse --show-toplevel WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_git
                ERROR_QUIET)
if(NOT no_git AND top STREQUAL PROJECT_SOURCE_DIR)
    execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE MARROWBY_SOURCE_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/source_commit.txt MARROWBY_SOURCE_COMMIT
         LIMIT_COUNT 1)
endif()
if(NOT MARROWBY_SOURCE_COMMIT MATCHES "^[0-9a-f]+$")
    set(MARROWBY_SOURCE_COMMIT "(unknown: built without git, from sources git archive did not make)")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/release_version.txt.in
               ${CMAKE_BINARY_DIR}/release/VERSION.txt @ONLY NEWLINE_STYLE CRLF)

# The browser page is the same file in both zips: the web preset builds it
# (scripts/package.sh does so first).
set(MARROWBY_WEB_PAGE ${PROJECT_SOURCE_DIR}/build/web/app/marrowby-web/marrowby.html
    CACHE FILEPATH "marrowby.html as the web preset builds it, for the zip")
install(TARGETS ${MARROWBY_PROGRAMS} RUNTIME DESTINATION . COMPONENT release)
install(FILES ${guide_files} ${PROJECT_SOURCE_DIR}/LICENSE ${MARROWBY_WEB_PAGE}
              ${CMAKE_BINARY_DIR}/release/VERSION.txt
        DESTINATION . COMPONENT release)
install(FILES ${picture_files} DESTINATION pictures COMPONENT release)

# SHA256SUMS: one line per file, in name order, as sha256sum writes them.
set(summed LICENSE VERSION.txt marrowby.html ${MARROWBY_GUIDES})
foreach(program ${MARROWBY_PROGRAMS})
    list(APPEND summed ${program}.exe)
endforeach()
foreach(picture ${MARROWBY_GUIDE_PICTURES})
    list(APPEND summed pictures/${picture})
endforeach()
list(SORT summed)
install(CODE "set(summed \"${summed}\")" COMPONENT release)
install(CODE [[
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(sums "")
    foreach(name ${summed})
        file(SHA256 "${folder}/${name}" sum)
        string(APPEND sums "${sum}  ${name}\n")
    endforeach()
    file(WRITE "${folder}/SHA256SUMS" "${sums}")
]] COMPONENT release)

# ---- The zip ----------------------------------------------------------------
# Entry times: CPack takes every time stamp of every entry from
# SOURCE_DATE_EPOCH when it is set (scripts/package.sh sets the commit time),
# and the zip's DOS times from it in the local time zone (the script sets UTC).
# Each entry also records its owner's user and group ids: the script runs
# cpack under fakeroot, so they are 0 whoever builds.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME marrowby)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL release)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
# x86_64 from the package preset, x86 (for 32-bit Windows) from package-x86.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(MARROWBY_PACKAGE_ARCH x86_64)
else()
    set(MARROWBY_PACKAGE_ARCH x86)
endif()
set(CPACK_ARCHIVE_FILE_NAME marrowby-${PROJECT_VERSION}-windows-${MARROWBY_PACKAGE_ARCH})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_ARCHIVE_FILE_NAME})
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
