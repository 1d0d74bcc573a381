# Install rules: the executable, its launcher entry and icons, AppStream metadata, a start
# at login, and the Debian copyright and changelog. Names follow the application id, so
# the desktop matches the windows (whose class and app id are that id) to the launcher
# entry.
include(GNUInstallDirs)

set(QUILLORA_APP_ID "app.quillora.desktop")
set(data_dir "${PROJECT_SOURCE_DIR}/data")

install(TARGETS quillora-desktop RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${data_dir}/${QUILLORA_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${data_dir}/${QUILLORA_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
foreach(icon IN ITEMS "32x32.png:32" "128x128.png:128" "128x128@2x.png:256")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 side)
  install(FILES "${PROJECT_SOURCE_DIR}/icons/${file}"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps"
          RENAME "${QUILLORA_APP_ID}.png")
endforeach()
# XDG autostart looks in $XDG_CONFIG_DIRS/autostart, /etc/xdg/autostart by default (for a
# /usr prefix GNUInstallDirs puts the system configuration folder at /etc).
install(FILES "${data_dir}/${QUILLORA_APP_ID}.autostart.desktop"
        DESTINATION "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart"
        RENAME "${QUILLORA_APP_ID}.desktop")

# Debian wants the changelog compressed, reproducibly (no name or time in the header).
set(changelog "${PROJECT_BINARY_DIR}/changelog.gz")
add_custom_command(
  OUTPUT "${changelog}"
  COMMAND gzip -9nc "${data_dir}/debian/changelog" > "${changelog}"
  DEPENDS "${data_dir}/debian/changelog"
  VERBATIM)
add_custom_target(quillora_changelog ALL DEPENDS "${changelog}")
install(FILES "${data_dir}/debian/copyright" "${changelog}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quillora-desktop")
