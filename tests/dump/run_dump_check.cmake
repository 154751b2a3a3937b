# Runs marrowby-dump once and checks its exit status and streams.
#   cmake -DDUMP=exe [-DEMULATOR=runner] -DARGS=a;b -DSTATUS=n [-DERR=regex]
#         [-DOUT=regex] [-DNOT_OUT=regex] [-DJSON=ON] [-DINPUT=file] -P run_dump_check.cmake
# With JSON=ON the output must be one JSON object with a non-empty section
# list, a file header and import modules; without OUT, a failing status must
# leave standard output empty. NOT_OUT must match nowhere in the output.
# INPUT, when given, is the dump's standard input.
set(input)
if(DEFINED INPUT)
    set(input INPUT_FILE ${INPUT})
endif()
execute_process(COMMAND ${EMULATOR} ${DUMP} ${ARGS} ${input}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; stderr: ${err}")
endif()
if(DEFINED ERR AND NOT err MATCHES "${ERR}")
    message(FATAL_ERROR "stderr does not match '${ERR}': ${err}")
endif()
if(NOT STATUS EQUAL 0 AND NOT DEFINED OUT AND NOT out STREQUAL "")
    message(FATAL_ERROR "a failure wrote to standard output: ${out}")
endif()
if(DEFINED NOT_OUT AND out MATCHES "${NOT_OUT}")
    message(FATAL_ERROR "stdout matches '${NOT_OUT}'")
endif()
if(STATUS EQUAL 0 AND NOT err STREQUAL "")
    message(FATAL_ERROR "a success wrote to standard error: ${err}")
endif()
if(DEFINED OUT AND NOT out MATCHES "${OUT}")
    message(FATAL_ERROR "stdout does not match '${OUT}'")
endif()
if(JSON)
    string(JSON sections LENGTH "${out}" sections)
    string(JSON machine GET "${out}" file_header Machine)
    string(JSON modules LENGTH "${out}" imports modules)
    string(JSON thunkLists LENGTH "${out}" imports thunks)
    string(JSON functions LENGTH "${out}" exports functions)
    if(sections EQUAL 0 OR NOT machine MATCHES "^[0-9A-F][0-9A-F][0-9A-F][0-9A-F]$"
       OR modules EQUAL 0 OR NOT thunkLists EQUAL modules OR functions EQUAL 0)
        message(FATAL_ERROR "unexpected JSON: ${sections} sections, Machine ${machine}, "
                            "${modules} modules, ${thunkLists} thunk lists, ${functions} exports")
    endif()
    message(STATUS "${sections} sections, ${functions} exports, ${modules} import modules")
endif()
