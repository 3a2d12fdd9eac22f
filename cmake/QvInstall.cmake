# Installs what a client program needs: libqvlink.so, the public headers, a CMake package
# (find_package(qvlink) gives the target qvlink::qvlink), a pkg-config file (pkg-config --cflags --libs
# qvlink), the modules libqvlink.so loads on first use (beside it), the host program qvlink and the SQLite
# extension libqvlink_sqlite.so, and the desktop front end
# libqvlink_desktop.so that the host program loads on a display.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(qvlink INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(qvlink INTERFACE cxx_std_20)
install(TARGETS qvlink EXPORT qvlinkTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
get_property(loaded_modules GLOBAL PROPERTY QV_LOADED_MODULES)
install(TARGETS ${loaded_modules} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/qvlink DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT qvlinkTargets NAMESPACE qvlink:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvlink)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qvlinkConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/qvlinkConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvlink)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qvlinkConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qvlinkConfig.cmake ${PROJECT_BINARY_DIR}/qvlinkConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvlink)

# The pkg-config file finds the prefix from its own place, so the package may be installed anywhere.
file(RELATIVE_PATH QV_PKGCONFIG_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" QV_PKGCONFIG_TO_PREFIX "${QV_PKGCONFIG_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/qvlink.pc.in ${PROJECT_BINARY_DIR}/qvlink.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qvlink.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The host program finds the library through one relative run path, installed and in the build tree,
# where "<its folder>/../<library folder>" links to the library's folder: it needs no rewrite when it is
# installed, for which CMake would leave room as an empty entry (the current folder) in its run path.
set_target_properties(qvlink_app PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}"
                                            BUILD_WITH_INSTALL_RPATH ON)
get_target_property(qv_app_folder qvlink_app BINARY_DIR)
get_filename_component(qv_app_library_link "${qv_app_folder}/../${CMAKE_INSTALL_LIBDIR}" ABSOLUTE)
get_filename_component(qv_app_library_link_parent "${qv_app_library_link}" DIRECTORY)
file(MAKE_DIRECTORY "${qv_app_library_link_parent}")
get_target_property(qv_library_folder qvlink BINARY_DIR)
file(RELATIVE_PATH qv_app_library_target "${qv_app_library_link_parent}" "${qv_library_folder}")
file(CREATE_LINK "${qv_app_library_target}" "${qv_app_library_link}" SYMBOLIC)
install(TARGETS qvlink_app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS qvlink_desktop LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS qvlink_sqlite LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
