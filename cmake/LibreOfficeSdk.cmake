# The LibreOffice UNO C++ SDK: headers for com::sun::star are generated from the office's type
# libraries at build time; the runtime libraries are found through an rpath to the office.
set(LIBREOFFICE_PROGRAM_DIR /usr/lib/libreoffice/program CACHE PATH "LibreOffice program folder")
set(LIBREOFFICE_SDK_DIR /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice SDK folder")

find_program(CPPUMAKER cppumaker PATHS ${LIBREOFFICE_SDK_DIR}/bin NO_DEFAULT_PATH REQUIRED)
find_path(LIBREOFFICE_INCLUDE_DIR sal/config.h PATHS /usr/include/libreoffice ${LIBREOFFICE_SDK_DIR}/include REQUIRED)

set(_uno_dir ${CMAKE_BINARY_DIR}/uno)
set(_uno_stamp ${_uno_dir}/.stamp)
add_custom_command(
    OUTPUT ${_uno_stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_uno_dir}
    COMMAND ${CPPUMAKER} -Gc -O${_uno_dir} ${LIBREOFFICE_PROGRAM_DIR}/types.rdb
            ${LIBREOFFICE_PROGRAM_DIR}/types/offapi.rdb
    COMMAND ${CMAKE_COMMAND} -E touch ${_uno_stamp}
    DEPENDS ${LIBREOFFICE_PROGRAM_DIR}/types.rdb ${LIBREOFFICE_PROGRAM_DIR}/types/offapi.rdb
    COMMENT "Generating UNO headers")
add_custom_target(uno_headers DEPENDS ${_uno_stamp})

add_library(libreoffice_sdk INTERFACE)
add_dependencies(libreoffice_sdk uno_headers)
target_include_directories(libreoffice_sdk SYSTEM INTERFACE ${LIBREOFFICE_INCLUDE_DIR} ${_uno_dir})
target_compile_definitions(libreoffice_sdk INTERFACE LINUX UNX CPPU_ENV=gcc3
                                                     LIBREOFFICE_PROGRAM_DIR="${LIBREOFFICE_PROGRAM_DIR}")
target_link_directories(libreoffice_sdk INTERFACE ${LIBREOFFICE_SDK_DIR}/lib)
target_link_libraries(libreoffice_sdk INTERFACE uno_cppu uno_cppuhelpergcc3 uno_sal)
target_link_options(libreoffice_sdk INTERFACE "LINKER:-rpath,${LIBREOFFICE_PROGRAM_DIR}")
