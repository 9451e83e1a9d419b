# What `cmake --install BUILD --prefix PREFIX` puts in place: the programs, the help library in
# the data folder (where the installed viewer finds it), the manual pages, and for the desktop
# the entry, its launcher, the icon at each exported size and the AppStream metadata.
include(GNUInstallDirs)

# The application's reverse-DNS id: the name of the desktop entry, the metadata and the icon.
set(QUORB_APP_ID org.quorb.Quorb)

install(TARGETS quorb-snapshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/MARLOX.HLP DESTINATION ${CMAKE_INSTALL_DATADIR}/quorb)
install(FILES data/quorb-snapshot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET quorb)
  install(TARGETS quorb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/quorb.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  get_target_property(icon_sizes quorb-icons QUORB_ICON_SIZES)
  get_target_property(icon_dir quorb-icons QUORB_ICON_DIR)
  foreach(size IN LISTS icon_sizes)
    install(FILES ${icon_dir}/icon-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${QUORB_APP_ID}.png)
  endforeach()
  install(FILES data/${QUORB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The desktop entry runs the launcher, and the launcher the viewer, each by its absolute
  # path; the prefix is known only when installing (--prefix may differ from the configured
  # one), so both are written then, into the build folder, and installed from there.
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/install-time)
  install(CODE "
    set(bindir [[${CMAKE_INSTALL_BINDIR}]])
    set(libexecdir [[${CMAKE_INSTALL_LIBEXECDIR}]])
    cmake_path(ABSOLUTE_PATH bindir BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE)
    cmake_path(ABSOLUTE_PATH libexecdir BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE)
    set(QUORB_PROGRAM \"\${bindir}/quorb\")
    set(QUORB_LAUNCHER \"\${libexecdir}/quorb/quorb-launch\")
    configure_file([[${PROJECT_SOURCE_DIR}/data/quorb-launch.in]]
                   [[${staging}/quorb-launch]] @ONLY)
    configure_file([[${PROJECT_SOURCE_DIR}/data/${QUORB_APP_ID}.desktop.in]]
                   [[${staging}/${QUORB_APP_ID}.desktop]] @ONLY)
  ")
  install(PROGRAMS ${staging}/quorb-launch DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/quorb)
  install(FILES ${staging}/${QUORB_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
