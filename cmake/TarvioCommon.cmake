# Project-wide flags, linked by every target.
add_library(tarvio_common INTERFACE)
target_compile_features(tarvio_common INTERFACE cxx_std_20)
target_compile_options(tarvio_common INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
# Text crosses to bytes only where the code says which encoding; concatenations build one QString.
target_compile_definitions(tarvio_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)
target_include_directories(tarvio_common INTERFACE ${PROJECT_SOURCE_DIR})

# tarvio_add_folder_library(NAME folder DEPS ...): one static library from every .cpp/.h in a folder
# (recursively), excluding main.cpp.
function(tarvio_add_folder_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    list(FILTER srcs EXCLUDE REGEX "/fuzz/")
    set(cpps ${srcs})
    list(FILTER cpps INCLUDE REGEX "\\.cpp$")
    if(cpps)
        add_library(${name} STATIC ${srcs})
        set_target_properties(${name} PROPERTIES AUTOUIC ON)
        target_link_libraries(${name} PUBLIC tarvio_common ${ARG_DEPS})
    else()
        # A folder whose windows are not written yet.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE tarvio_common ${ARG_DEPS})
    endif()
endfunction()
