# What `cmake --install` puts in place.
install(TARGETS tamsik RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tamsik.conf DESTINATION share/tamsik)
