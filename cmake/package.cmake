# The Debian package (scripts/package.sh runs it): CPack's DEB generator with library
# dependencies computed by dpkg-shlibdeps from the installed executable.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillora-desktop")
set(CPACK_PACKAGE_VERSION "${QUILLORA_BUILT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Quillora Desktop maintainers <desktop@quillora.app>")
set(CPACK_PACKAGE_VENDOR "Quillora")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillora.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web engine's sandbox runs each web process under bubblewrap and reaches the session
# bus through xdg-dbus-proxy (Debian's WebKitGTK depends on both; the app relies on them).
# The computed library dependencies are added to these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")
# xdg-open hands links to the browser; a hunspell dictionary (any language's) is what the
# text fields are spell-checked with; GNOME shows no tray items without the extension.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
# The first line is the summary, the rest the description (CPack indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "companion for the Quillora web workspace
Quillora Desktop keeps a short list of focus areas in the panel's tray, the
current one as the item's title, moving through them every 90 seconds if
wanted. It shows the Quillora web workspace in its own window and a small
focus timer overlay that floats above other windows on every workspace.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/data/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
