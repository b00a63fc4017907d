# find_package(gulvex) config, its version file and a pkg-config file.
include(CMakePackageConfigHelpers)
set(GULVEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gulvex)

install(EXPORT gulvexTargets NAMESPACE gulvex:: DESTINATION ${GULVEX_CMAKE_DIR} COMPONENT dev)
# Where the Java binding's jar lands when it is built (java/CMakeLists.txt).
set(GULVEX_JAR_PATH ${CMAKE_INSTALL_DATADIR}/java/vartok-gulvex.jar)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/gulvexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/gulvexConfig.cmake INSTALL_DESTINATION ${GULVEX_CMAKE_DIR}
  PATH_VARS GULVEX_JAR_PATH)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gulvexConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gulvexConfig.cmake ${PROJECT_BINARY_DIR}/gulvexConfigVersion.cmake
  DESTINATION ${GULVEX_CMAKE_DIR} COMPONENT dev)

# The .pc file finds its prefix from its own place, so an installed tree
# can be moved (or installed with --prefix into a staging directory).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(GULVEX_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH GULVEX_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" GULVEX_PC_UP "${GULVEX_PC_UP}")
  set(GULVEX_PC_PREFIX "\${pcfiledir}/${GULVEX_PC_UP}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(GULVEX_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(GULVEX_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/gulvex.pc.in ${PROJECT_BINARY_DIR}/gulvex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/gulvex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
