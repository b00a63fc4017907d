# Debian packages, made from the build tree with `cpack -G DEB`: one package
# per install component.
#   libvartok-gulvex3     the shared library under its soname
#   libvartok-gulvex-dev  header, link name, CMake package, pkg-config file
#   libvartok-gulvex-java the jar and its JNI helper library (when built)
#   morlank               the command-line tool
# Dependencies on system libraries come from dpkg-shlibdeps; the packages
# depend on each other at exactly this version.  The packages install under
# CMAKE_INSTALL_PREFIX, which is what the jar records, so configure with
# -DCMAKE_INSTALL_PREFIX=/usr for packages meant for a system.  Each
# package's description: its synopsis, a line break, the long text.
set(CPACK_PACKAGE_NAME morlank)
set(CPACK_PACKAGE_VENDOR "morlank")
set(CPACK_PACKAGE_CONTACT "morlank developers <devel@morlank.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvartok-gulvex${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A shlibs file, so that packages built against the library depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Dialog boxes through the desktop's own dialog programs\nMessage boxes, text and password input, file and folder choosers, a colour chooser, notifications and a beep, shown by an installed program (zenity, kdialog, yad, python tkinter, xmessage, dialog, a terminal prompt...) found at run time.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvartok-gulvex-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_DESCRIPTION "Dialog boxes through the desktop's own dialog programs - development files\nThe header gulvex.h, the CMake package (find_package(gulvex)) and the pkg-config file gulvex.pc.")

set(CPACK_DEBIAN_JAVA_PACKAGE_NAME libvartok-gulvex-java)
set(CPACK_DEBIAN_JAVA_PACKAGE_SECTION java)
set(CPACK_COMPONENT_JAVA_DEPENDS runtime)
set(CPACK_DEBIAN_JAVA_DESCRIPTION "Dialog boxes through the desktop's own dialog programs - Java binding\nThe jar vartok-gulvex.jar (org.vartok.util.gulvex) and its JNI helper library.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME morlank)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_DESCRIPTION "Dialog boxes from the shell\nThe morlank command shows message boxes, input boxes, file choosers, colour choosers and notifications from a shell script and prints the answer.")

include(CPack)
