# What `cmake --install` puts under the prefix for door authors: the static kit, its headers
# under include/hingework/ (kit/... as in the tree, so the kit's own includes resolve the
# same), the one header hingework/hingework.h, the CMake package Hingework (target
# Hingework::hingework), hingework.pc, and under share/doc/hingework/ the door authors'
# guide with its example doors, each a directory that builds on its own against this
# install. The menu program installs itself (app/).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HW_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/hingework)
set(HW_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Hingework)

install(TARGETS hingework EXPORT HingeworkTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# A kit built for lhall's link-time optimisation keeps the optimiser's copy of its code
# beside the machine code; the installed library keeps only the machine code, which any
# compiler a door author links with reads.
if(HW_USE_LTO)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --wildcard
    --remove-section=.gnu.lto_* --remove-section=.gnu.debuglto_*
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:hingework>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()
install(DIRECTORY kit/ DESTINATION ${HW_INCLUDE_DIR}/kit FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_BINARY_DIR}/generated/kit/core/version.h
        DESTINATION ${HW_INCLUDE_DIR}/kit/core)
install(FILES include/hingework/hingework.h DESTINATION ${HW_INCLUDE_DIR})

set(HW_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/hingework)
install(FILES doc/door-authors.md DESTINATION ${HW_DOC_DIR})
install(DIRECTORY examples/hello_door examples/guide examples/numbers
        DESTINATION ${HW_DOC_DIR}/examples)

install(EXPORT HingeworkTargets NAMESPACE Hingework:: DESTINATION ${HW_PACKAGE_DIR})
configure_package_config_file(cmake/HingeworkConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/HingeworkConfig.cmake INSTALL_DESTINATION ${HW_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/HingeworkConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/HingeworkConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/HingeworkConfigVersion.cmake
        DESTINATION ${HW_PACKAGE_DIR})

# The .pc file finds the prefix from its own place, so a moved or --prefix install works.
file(RELATIVE_PATH HW_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" HW_PC_TO_PREFIX "${HW_PC_TO_PREFIX}")
configure_file(cmake/hingework.pc.in ${CMAKE_BINARY_DIR}/cmake/hingework.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/hingework.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
