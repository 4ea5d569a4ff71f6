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
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# qv_benchmark(<name> SOURCES ... DEPS ...): one Google Benchmark executable.
function(qv_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${QV_WARNING_FLAGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()
