# What `cmake --install BUILD --prefix PREFIX` puts in place: the programs, the help library in
# the data folder (where the installed viewer finds it), the manual pages, and for the desktop
# the entry, its launcher, the icon at each exported size and the AppStream metadata.
include(GNUInstallDirs)

# The application's reverse-DNS id: the name of the desktop entry, the metadata and the icon.
set(QUORB_APP_ID org.quorb.Quorb)

install(TARGETS quorb-snapshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/MARLOX.HLP DESTINATION ${CMAKE_INSTALL_DATADIR}/quorb)
install(FILES data/quorb-snapshot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The type of .vox files, and the thumbnailer that draws them with quorb-snapshot by its
# absolute path, written when installing as the launcher is below.
install(FILES data/${QUORB_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME ${QUORB_APP_ID}.xml)
install(CODE "
  set(bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(datadir [[${CMAKE_INSTALL_DATADIR}]])
  foreach(dir bindir datadir)
    cmake_path(ABSOLUTE_PATH \${dir} BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE)
  endforeach()
  set(QUORB_SNAPSHOT \"\${bindir}/quorb-snapshot\")
  string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(staging \"${CMAKE_CURRENT_BINARY_DIR}/install-time/\${destination}\")
  configure_file([[${PROJECT_SOURCE_DIR}/data/${QUORB_APP_ID}.thumbnailer.in]]
                 \"\${staging}/${QUORB_APP_ID}.thumbnailer\" @ONLY)
  file(INSTALL DESTINATION \"\${datadir}/thumbnailers\" TYPE FILE
       FILES \"\${staging}/${QUORB_APP_ID}.thumbnailer\")
")

if(TARGET quorb)
  install(TARGETS quorb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/quorb.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The icons are installed with the viewer, so whatever builds the viewer (scripts/run.sh
  # builds just the two programs) exports them too, and the install finds them.
  add_dependencies(quorb quorb-icons)
  get_target_property(icon_sizes quorb-icons QUORB_ICON_SIZES)
  get_target_property(icon_dir quorb-icons QUORB_ICON_DIR)
  foreach(size IN LISTS icon_sizes)
    install(FILES ${icon_dir}/icon-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${QUORB_APP_ID}.png)
  endforeach()
  install(FILES data/${QUORB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The desktop entry runs the launcher, and the launcher the viewer, each by its absolute
  # path. The prefix is known only when installing (--prefix may differ from the configured
  # one), so both files are written then, into a folder of the build named after the
  # destination (two installs to different places at once must not share it), and installed
  # from there as install(FILES) and install(PROGRAMS) would.
  install(CODE "
    set(bindir [[${CMAKE_INSTALL_BINDIR}]])
    set(libexecdir [[${CMAKE_INSTALL_LIBEXECDIR}]])
    set(datadir [[${CMAKE_INSTALL_DATADIR}]])
    foreach(dir bindir libexecdir datadir)
      cmake_path(ABSOLUTE_PATH \${dir} BASE_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}\" NORMALIZE)
    endforeach()
    set(QUORB_PROGRAM \"\${bindir}/quorb\")
    set(QUORB_LAUNCHER \"\${libexecdir}/quorb/quorb-launch\")
    string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(staging \"${CMAKE_CURRENT_BINARY_DIR}/install-time/\${destination}\")
    configure_file([[${PROJECT_SOURCE_DIR}/data/quorb-launch.in]]
                   \"\${staging}/quorb-launch\" @ONLY)
    configure_file([[${PROJECT_SOURCE_DIR}/data/${QUORB_APP_ID}.desktop.in]]
                   \"\${staging}/${QUORB_APP_ID}.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${libexecdir}/quorb\" TYPE PROGRAM
         FILES \"\${staging}/quorb-launch\")
    file(INSTALL DESTINATION \"\${datadir}/applications\" TYPE FILE FILES \"\${staging}/${QUORB_APP_ID}.desktop\")
  ")
endif()
