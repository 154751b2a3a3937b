# Which source files make which target, by their names, and the check that
# every source file is built (docs/architecture.md, "Sources and targets").
# A new window's files (views/<w>_rows.*, views/<w>_window.*, its tests, its
# template in res/) are found by these names, so no CMakeLists names them.

# The Win32 files of views/: the windows and the services they share. Every
# other file of views/ is platform-free and goes to the core.
set(MARROWBY_WINDOW_FILES
    "(^|/)views/([a-z0-9_]+_window|globals|list_view|part_fill|window_services|wide_text)\\.(cpp|h)$")

# marrowby_glob(VAR PATTERN...): the files of the source folder that match the
# patterns (relative to the current CMakeLists), as absolute paths in name
# order, without the other platform's own files (*_win32.* natively,
# *_posix.* on Windows). Configuring again when one comes or goes.
function(marrowby_glob var)
    file(GLOB files CONFIGURE_DEPENDS ${ARGN})
    if(WIN32)
        list(FILTER files EXCLUDE REGEX "_posix\\.(cpp|h)$")
    else()
        list(FILTER files EXCLUDE REGEX "_win32\\.(cpp|h)$")
    endif()
    list(SORT files)
    set(${var} ${files} PARENT_SCOPE)
endfunction()

# Whether this build compiles PATH (relative to the top source folder), were
# it named by a target: when it is built for this platform and the options
# that build its folder are on. A file is held to the check only in the
# builds that own it, so that the native build does not ask for the Windows
# program's files, nor a build without tests for the tests.
function(marrowby_owned_here path out)
    # The page's build (emscripten) owns the platform-free core and rows and
    # the page's own folder; no other build owns that folder.
    set(page_build OFF)
    if(EMSCRIPTEN)
        set(page_build ON)
    endif()
    if(EMSCRIPTEN OR path MATCHES "^app/marrowby-web/")
        if(path MATCHES "^app/marrowby-web/" OR (path MATCHES "^(image|views)/"
           AND NOT path MATCHES "_win32\\.(cpp|h)$" AND NOT path MATCHES "${MARROWBY_WINDOW_FILES}"))
            set(${out} ${page_build} PARENT_SCOPE)
        else()
            set(${out} OFF PARENT_SCOPE)
        endif()
        return()
    endif()
    set(windows OFF)
    set(native ON)
    if(WIN32)
        set(windows ON)
        set(native OFF)
    endif()
    # The platform: Win32 files, and the programs only one platform builds.
    if(path MATCHES "_win32\\.(cpp|h)$" OR path MATCHES "^app/marrowby/"
       OR path MATCHES "${MARROWBY_WINDOW_FILES}"
       OR path MATCHES "^(tests/windows|tests/release|tools/art)/"
       OR path MATCHES "^tools/bench/windows_")
        set(platform ${windows})
    elseif(path MATCHES "_posix\\.(cpp|h)$"
           OR path MATCHES "^(tests/differential|tests/sweep)/"
           OR path MATCHES "^tools/bench/(make_|.*_benchmark\\.cpp$)")
        set(platform ${native})
    else()
        set(platform ON)
    endif()
    # The options.
    if(path MATCHES "^tools/bench/.*_benchmark\\.cpp$")
        set(options ${BUILD_TESTING} AND ${MARROWBY_BENCHMARKS})
    elseif(path MATCHES "^(tests|tools/bench|tools/art)/")
        set(options ${BUILD_TESTING})
    elseif(path MATCHES "^tools/fuzz/")
        set(options ${MARROWBY_FUZZ})
    else()
        set(options ON)
    endif()
    if((${platform}) AND (${options}))
        set(${out} ON PARENT_SCOPE)
    else()
        set(${out} OFF PARENT_SCOPE)
    endif()
endfunction()

# The targets made in DIR and the folders below it.
function(marrowby_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        marrowby_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The sources of every target of DIR and the folders below it, as absolute paths.
function(marrowby_sources_of_targets dir out)
    set(sources)
    marrowby_targets_below(${dir} targets)
    foreach(target ${targets})
        get_target_property(target_dir ${target} SOURCE_DIR)
        get_target_property(target_sources ${target} SOURCES)
        foreach(source ${target_sources})
            if(source AND NOT source MATCHES "\\$<")
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE)
                list(APPEND sources ${source})
            endif()
        endforeach()
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Stops configuring when a .cpp or .h of our folders that this build owns is
# named by no target: such a file would silently not be compiled.
function(marrowby_check_every_source_built)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/image/*.cpp ${PROJECT_SOURCE_DIR}/image/*.h
         ${PROJECT_SOURCE_DIR}/views/*.cpp ${PROJECT_SOURCE_DIR}/views/*.h
         ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
         ${PROJECT_SOURCE_DIR}/tools/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.h
         ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h)
    marrowby_sources_of_targets(${PROJECT_SOURCE_DIR} built)
    set(stray)
    foreach(file ${files})
        marrowby_owned_here(${file} owned)
        if(owned AND NOT ${PROJECT_SOURCE_DIR}/${file} IN_LIST built)
            list(APPEND stray ${file})
        endif()
    endforeach()
    if(stray)
        list(JOIN stray "\n  " listed)
        message(FATAL_ERROR "source files that no target builds (add each to its target, "
                            "or name it by the conventions of cmake/sources.cmake):\n  ${listed}")
    endif()
endfunction()

# Stops configuring when a shipped program (app/) or a program of tools/ links
# GoogleTest, directly or through a library: what people run carries no test
# framework.
function(marrowby_check_tools_without_gtest)
    marrowby_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(target_dir ${target} SOURCE_DIR)
        if(NOT target_dir MATCHES "^${PROJECT_SOURCE_DIR}/(app|tools)/")
            continue()
        endif()
        get_target_property(pending ${target} LINK_LIBRARIES)
        set(seen)
        while(pending)
            list(POP_FRONT pending library)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
            # GTest's imported targets are seen only in tests/: known by name.
            if(library MATCHES "^(GTest::)?(gtest|gmock)(_main)?$")
                message(FATAL_ERROR "${target} links GoogleTest (${library})")
            endif()
            if(library IN_LIST seen OR NOT TARGET ${library})
                continue()
            endif()
            list(APPEND seen ${library})
            get_target_property(more ${library} INTERFACE_LINK_LIBRARIES)
            if(more)
                list(APPEND pending ${more})
            endif()
        endwhile()
    endforeach()
endfunction()
