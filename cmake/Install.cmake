# What `cmake --install` puts in place.
install(TARGETS tamsik RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tamsik.conf DESTINATION share/tamsik)

# Desktop integration: the launcher entry, which also makes Tamsik a handler of RSS, Atom and RDF
# files and of feed: links. Debian's shared-mime-info knows all three feed types, so no MIME
# package of our own is installed.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tamsik.desktop DESTINATION share/applications)

# The icon the entry names. It is drawn separately from the code, so its absence is reported
# plainly at install time rather than as a bare missing-file error.
set(TAMSIK_ICON ${PROJECT_SOURCE_DIR}/resources/icons/tamsik.svg)
install(CODE "
  if(NOT EXISTS \"${TAMSIK_ICON}\")
    message(FATAL_ERROR \"The program's icon ${TAMSIK_ICON} is missing; the desktop entry names it.\")
  endif()
")
install(FILES ${TAMSIK_ICON} DESTINATION share/icons/hicolor/scalable/apps)
