# Debian packages, made from the build tree with `cpack -G DEB`: one package
# per install component.
#   libvartok-gulvex3     the shared library under its soname
#   libvartok-gulvex-dev  header, link name, CMake package, pkg-config file
#   libvartok-gulvex-java the jar and its JNI helper library (when built)
#   morlank               the command-line tool
# Dependencies on system libraries come from dpkg-shlibdeps; the packages
# depend on each other at exactly this version.  The binaries are stripped;
# their debug information goes to one -dbgsym package beside each package
# that holds a binary, found by build id as the system's debuggers look for
# it (/usr/lib/debug/.build-id).  The packages install under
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
# The tool loads the library of the package beside it, which is not
# installed while the packages are made: dpkg-shlibdeps finds it in the
# build tree, and the tool's package depends on it by its component.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# CPack strips each binary when it moves the debug information out, so the
# install itself must not strip them first (CPACK_STRIP_FILES stays off).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvartok-gulvex${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# Without one of these the dialogs fall back on the terminal or the plain
# X programs; the three are the ones that serve every dialog.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "zenity | kdialog | yad")
# A shlibs file, so that packages built against the library depend on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Dialog boxes through the desktop's own dialog programs\nMessage boxes, text and password input, file and folder choosers, a colour\nchooser, notifications and a beep, shown by an installed program (zenity,\nkdialog, yad, python tkinter, xmessage, dialog, a terminal prompt...) found\nat run time.")
# dpkg's ldconfig trigger, once for all the packages of a run, instead of
# the ldconfig call of CPack's own maintainer scripts.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/deb/triggers)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvartok-gulvex-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_DEV_DESCRIPTION "Dialog boxes through the desktop's own dialog programs - development files\nThe header gulvex.h, the CMake package (find_package(gulvex)) and the\npkg-config file gulvex.pc.")

set(CPACK_DEBIAN_JAVA_PACKAGE_NAME libvartok-gulvex-java)
set(CPACK_DEBIAN_JAVA_PACKAGE_SECTION java)
set(CPACK_COMPONENT_JAVA_DEPENDS runtime)
# The jar's classes are made for Java 17 (javac --release 17).
set(CPACK_DEBIAN_JAVA_PACKAGE_DEPENDS "default-jre-headless (>= 2:1.17) | java17-runtime-headless")
set(CPACK_DEBIAN_JAVA_DESCRIPTION "Dialog boxes through the desktop's own dialog programs - Java binding\nThe jar vartok-gulvex.jar (org.vartok.util.gulvex) and its JNI helper\nlibrary.")
set(CPACK_DEBIAN_JAVA_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/deb/triggers)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME morlank)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOL_DEPENDS runtime)
set(CPACK_DEBIAN_TOOL_DESCRIPTION "Dialog boxes from the shell\nThe morlank command shows message boxes, input boxes, file choosers, colour\nchoosers and notifications from a shell script and prints the answer.")

include(CPack)
