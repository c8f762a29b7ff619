# Shared build helpers.

# vantor_add_test(<name> SOURCES <files...> LIBS <targets...> [DATA <folder>])
# Registers one QTest executable, run headless. DATA (default: the tests' own data folder) is the
# VANTOR_TEST_DATA definition.
function(vantor_add_test name)
    cmake_parse_arguments(T "" "DATA" "SOURCES;LIBS" ${ARGN})
    if(NOT T_DATA)
        set(T_DATA ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
    endif()
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    target_compile_definitions(${name} PRIVATE
        VANTOR_TEST_DATA="${T_DATA}"
        VANTOR_PROGRAM_DIR="${VANTOR_PROGRAM_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 600)
endfunction()

# vantor_add_tests_in(<dir> LIBS <targets...>)
# One test per tst_*.cpp of the folder, so new test files need no CMake edit.
function(vantor_add_tests_in dir)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(src ${tests})
        get_filename_component(name ${src} NAME_WE)
        vantor_add_test(${name} SOURCES ${src} LIBS ${T_LIBS} DATA ${dir}/data)
    endforeach()
endfunction()

# vantor_ship(<source file> <path inside the program folder>)
# Copies a shipped file into the program folder at build time.
function(vantor_ship src dest)
    get_filename_component(abs ${src} ABSOLUTE)
    string(MAKE_C_IDENTIFIER "ship_${dest}" tgt)
    add_custom_command(OUTPUT ${VANTOR_PROGRAM_DIR}/${dest}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${VANTOR_PROGRAM_DIR}/${dest}
        DEPENDS ${abs} VERBATIM)
    add_custom_target(${tgt} ALL DEPENDS ${VANTOR_PROGRAM_DIR}/${dest})
endfunction()
