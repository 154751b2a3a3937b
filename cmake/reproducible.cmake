# Windows builds that come out byte for byte the same wherever and whenever
# they are made, so that anyone can rebuild a release from its commit and
# compare. Included before any target is made: the options below reach every
# object and every executable of the Windows build.
if(WIN32)
    # No absolute folder names in the objects (file names in messages and
    # debug information): the source folder reads as ".", the build folder
    # as "build".
    add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                        -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
    # The PE header's time stamp is left 0 instead of the link time.
    add_link_options(-Wl,--no-insert-timestamp)
endif()
