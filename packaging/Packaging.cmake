# The manual page and the documents Debian asks of every package, and the
# Debian package itself (scripts/package.sh): CPack's DEB generator packs what
# the install rules put in place. The library dependencies come from the
# binary (dpkg-shlibdeps).

# Compressed the way Debian wants it: maximum compression, no name or time in
# the header, so the same source gives the same bytes.
set(vigitray_man_gz ${CMAKE_BINARY_DIR}/packaging/vigitray.1.gz)
set(vigitray_changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
foreach(pair "resources/vigitray.1|${vigitray_man_gz}" "packaging/changelog|${vigitray_changelog_gz}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${output}
        DEPENDS ${CMAKE_SOURCE_DIR}/${source}
        VERBATIM)
endforeach()
add_custom_target(vigitray_documents ALL DEPENDS ${vigitray_man_gz} ${vigitray_changelog_gz})
install(FILES ${vigitray_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${vigitray_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vigitray)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vigitray)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Morrowick)
set(CPACK_PACKAGE_CONTACT "Morrowick <vigitray@morrowick.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nagios and Icinga monitor for the system tray")
# Below the synopsis, one line per line of the control file (CPack indents
# them but does not wrap them).
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vigitray watches one or more Nagios 4 servers (through their web"
    "interface, over HTTP or HTTPS) and Icinga 2 servers (through their REST"
    "API) and tells you at once when a host goes down or a service gets into"
    "trouble, and again when it recovers: a small popup or a desktop"
    "notification, a flashing tray icon with the number of problems and a"
    "sound. It runs in the system tray of an X11 or a Wayland desktop."
    ""
    "Each server is a profile with its own address, poll period, HTTP"
    "authentication, host and service filters, and its choice of the states"
    "to report. Problems are acknowledged, given a downtime or rechecked from"
    "the tray. Passwords are kept in the desktop's credential store (the"
    "Secret Service). The interface is in English and Russian.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vigitray.morrowick.org/")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# QtKeychain opens libsecret at run time, so no linker sees it; without it
# every password job fails.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
include(CPack)
