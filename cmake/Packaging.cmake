# find_package(gulvex) config, its version file and a pkg-config file.
include(CMakePackageConfigHelpers)
set(GULVEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gulvex)

install(EXPORT gulvexTargets NAMESPACE gulvex:: DESTINATION ${GULVEX_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/gulvexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/gulvexConfig.cmake INSTALL_DESTINATION ${GULVEX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gulvexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gulvexConfig.cmake ${PROJECT_BINARY_DIR}/gulvexConfigVersion.cmake
  DESTINATION ${GULVEX_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/gulvex.pc.in ${PROJECT_BINARY_DIR}/gulvex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/gulvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
