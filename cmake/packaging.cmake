# The Debian package: cmake --build <dir> --target package (or cpack in <dir>).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rivenor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Rivenor developers <rivenor@example.org>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads at run time, which the libraries' own dependencies leave out:
# a font with Japanese glyphs (the design font falls back to IPA Gothic by name, so that
# comes first; DejaVu Sans draws the name lists), Qt's Japanese texts for the standard
# dialogs, the platform plugins libqt6gui6 only recommends, and xdg-open for opening the
# written lists. CPack adds what dpkg-shlibdeps finds to these (libutf8proc, and libicu
# with its data for the conversions of names).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic, fonts-dejavu-core, qt6-translations-l10n, qt6-qpa-plugins, xdg-utils")
# Names with emoji sequences are boxes without a colour emoji font; Wayland sessions get
# their own platform plugin (XWayland serves the window otherwise).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename files, change file times and list folder contents")
# CPack puts the summary before this, as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop utility with a Japanese user interface. It renames the files of a
folder by one of five rules (replace, add, renumber, reverse the order, delete
part of each name) without ever overwriting a file, with a log, a preview and
undo; sets the creation and last-write times of files and folders; and writes
the names of the folders or files of a tree into a text file.")
include(CPack)
