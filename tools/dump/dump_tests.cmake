# Tests that run the built marrowby-dump itself: on a real DLL of this machine
# (a PE32 with exports and imports), on the three failures, and its version
# against the project's. The Windows
# build runs the same checks under Wine.
set(check ${CMAKE_CURRENT_SOURCE_DIR}/run_dump_check.cmake)
set(real_file)
foreach(candidate /usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll
                  /usr/i686-w64-mingw32/lib/zlib1.dll)
    if(NOT real_file AND EXISTS ${candidate})
        set(real_file ${candidate})
    endif()
endforeach()

if(WIN32)
    set(runner ${CMAKE_CROSSCOMPILING_EMULATOR})
    set(drive "Z:")  # Wine shows the host's root as drive Z:
else()
    set(runner "")
    set(drive "")
endif()

# dump_check(NAME STATUS ARGS... [ERR regex] [OUT regex] [JSON])
function(dump_check name status)
    cmake_parse_arguments(PARSE_ARGV 2 opt "JSON" "ERR;OUT" "")
    string(REPLACE ";" "\\;" args "${opt_UNPARSED_ARGUMENTS}")
    set(defines -DDUMP=$<TARGET_FILE:marrowby-dump> -DSTATUS=${status} "-DARGS=${args}")
    if(runner)
        list(APPEND defines -DEMULATOR=${runner})
    endif()
    if(DEFINED opt_ERR)
        list(APPEND defines "-DERR=${opt_ERR}")
    endif()
    if(DEFINED opt_OUT)
        list(APPEND defines "-DOUT=${opt_OUT}")
    endif()
    if(opt_JSON)
        list(APPEND defines -DJSON=ON)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${defines} -P ${check})
    if(WIN32)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
                             ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    endif()
endfunction()

if(real_file)
    dump_check(dump_real_file_json 0 --json ${drive}${real_file} JSON)
    dump_check(dump_real_file_text 0 ${drive}${real_file}
               OUT "\\[段表\\]\n段名\t相对虚址.*\\[导入符号表 #0\\] ")
    dump_check(dump_real_file_one_module 0 --module 0 ${drive}${real_file}
               OUT "^\\[导入符号表\\]\n.*\\[导入符号表 #0\\] .*\nThunkRVA\t")
endif()
dump_check(dump_file_that_cannot_be_loaded 1 ${drive}/nonexistent/marrowby-dump-test
           ERR "^载入文件失败!\r?\n$")
dump_check(dump_file_that_is_not_pe 2 ${drive}${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt
           ERR "^无效的PE文件!\r?\n$")
dump_check(dump_bad_usage 64 --json ERR "^usage: marrowby-dump")
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
dump_check(dump_version 0 --version OUT "^marrowby-dump ${version_pattern}\r?\n$")
