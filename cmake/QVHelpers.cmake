# Build helpers shared by every folder: warning flags, sanitizers, and one-line
# declarations of libraries, test executables and benchmarks.

include(GoogleTest)

set(QV_WARNING_FLAGS -Wall -Wextra)
if(QV_WERROR)
    list(APPEND QV_WARNING_FLAGS -Werror)
endif()

if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # The sanitizers' globals make millions of relative relocations in a
    # position-independent program, a quarter of each test program's size;
    # packed, they take almost nothing, so the sanitizer trees fit on small
    # disks.
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" QV_LINKER_PACKS_RELOCATIONS)
    if(QV_LINKER_PACKS_RELOCATIONS)
        add_link_options(-Wl,-z,pack-relative-relocs)
    endif()
endif()

# qv_library(<name> [STATIC|OBJECT] SOURCES ... [PUBLIC_INCLUDE dirs] [DEPS targets])
function(qv_library name)
    cmake_parse_arguments(ARG "OBJECT" "" "SOURCES;PUBLIC_INCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
    if(ARG_OBJECT)
        add_library(${name} OBJECT ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_compile_options(${name} PRIVATE ${QV_WARNING_FLAGS})
    if(ARG_PUBLIC_INCLUDE)
        target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
    endif()
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
endfunction()

# What every test runs with: a font set of its own (tests/fonts/fonts.conf),
# so that what tests draw and measure does not depend on the fonts other
# packages install.
set(QV_TEST_ENVIRONMENT "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/fonts/fonts.conf")

# qv_apply_test_environment(): gives the tests that add_test registered in the
# calling folder the tests' environment (qv_test's get it by themselves). Call
# it at the end of a folder's list.
function(qv_apply_test_environment)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${QV_TEST_ENVIRONMENT}")
    endif()
endfunction()

# qv_test(<name> [OWN_MAIN] SOURCES ... DEPS ...): one GoogleTest executable,
# registered with CTest. Without OWN_MAIN it links GoogleTest's own main.
function(qv_test name)
    cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QV_WARNING_FLAGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Threads::Threads)
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${QV_TEST_ENVIRONMENT}")
endfunction()

# qv_benchmark(<name> SOURCES ... DEPS ...): one Google Benchmark executable.
function(qv_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QV_WARNING_FLAGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

# The fuzz-target table: one row a libFuzzer target, written by qv_fuzzer at
# configure time and read by .ci/run and tools/fuzz-all.sh. A row is the
# target's name, its seed folder (from the source root), its max_len, the
# seconds that CI gives it, then any further libFuzzer flags, separated by
# spaces.
set(QV_FUZZ_TABLE ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
if(QV_BUILD_FUZZERS)
    file(WRITE ${QV_FUZZ_TABLE} "# name seeds max_len seconds flags...\n")
endif()

# qv_fuzzer(<name> SOURCES ... DEPS ... SEEDS <folder> MAX_LEN <bytes>
#           SECONDS <seconds> [FLAGS ...] [INCLUDE folders]): one libFuzzer
# target and its row of the fuzz-target table. In a tree without the
# fuzzers the target's sources are compiled, not linked, as an object library
# of the same name (in a plain tree only, not with the sanitizers), so that an
# interface a fuzz target calls cannot change without the everyday build
# seeing it.
function(qv_fuzzer name)
    cmake_parse_arguments(ARG "" "SEEDS;MAX_LEN;SECONDS" "SOURCES;DEPS;FLAGS;INCLUDE" ${ARGN})
    if(NOT ARG_SEEDS OR NOT ARG_MAX_LEN OR NOT ARG_SECONDS)
        message(FATAL_ERROR "qv_fuzzer(${name}) needs SEEDS, MAX_LEN and SECONDS")
    endif()
    if(NOT QV_BUILD_FUZZERS)
        add_library(${name} OBJECT ${ARG_SOURCES})
        target_compile_options(${name} PRIVATE ${QV_WARNING_FLAGS})
        target_link_libraries(${name} PRIVATE ${ARG_DEPS})
        if(ARG_INCLUDE)
            target_include_directories(${name} PRIVATE ${ARG_INCLUDE})
        endif()
        if(QV_SANITIZE)
            # The plain tree has compiled them already.
            set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QV_WARNING_FLAGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    if(ARG_INCLUDE)
        target_include_directories(${name} PRIVATE ${ARG_INCLUDE})
    endif()
    cmake_path(ABSOLUTE_PATH ARG_SEEDS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE seeds)
    cmake_path(RELATIVE_PATH seeds BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(JOIN " " row ${name} ${seeds} ${ARG_MAX_LEN} ${ARG_SECONDS} ${ARG_FLAGS})
    file(APPEND ${QV_FUZZ_TABLE} "${row}\n")
endfunction()

# qv_assemble_module(<output> SOURCE <file.kasm> [C_ARRAY <symbol>]): the
# module image of an assembler source, made at build time by
# tools/assemble-module.py; with C_ARRAY, a C++ source that defines the image
# as a byte array and its length.
function(qv_assemble_module output)
    cmake_parse_arguments(ARG "" "SOURCE;C_ARRAY" "" ${ARGN})
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(assembler ${PROJECT_SOURCE_DIR}/tools/assemble-module.py)
    cmake_path(ABSOLUTE_PATH ARG_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE source)
    set(extra)
    if(ARG_C_ARRAY)
        set(extra --c-array ${ARG_C_ARRAY})
    endif()
    add_custom_command(
        OUTPUT ${output}
        COMMAND Python3::Interpreter ${assembler} ${source} ${extra} -o ${output}
        DEPENDS ${source} ${assembler}
        COMMENT "Assembling ${ARG_SOURCE}"
        VERBATIM)
endfunction()
