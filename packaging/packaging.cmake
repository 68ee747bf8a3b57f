# packaging.cmake: what `cmake --install` puts where, and the packages CPack makes from it:
# a .deb on Linux, a .zip from the Windows cross build. scripts/package.sh drives both.
set(CRAGFIELD_MAINTAINER "The Cragfield developers <cragfield@example.org>" CACHE STRING
    "Maintainer of the .deb and the name in its changelog")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(documents ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_SOURCE_DIR}/THIRD_PARTY.md)

set(CPACK_PACKAGE_NAME cragfield)
set(CPACK_PACKAGE_VENDOR "The Cragfield developers")
set(CPACK_PACKAGE_CONTACT ${CRAGFIELD_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fly-through of an endless mountain landscape")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # A zip that unpacks into one folder: the .exe (which needs no DLLs), the screensaver and
    # the documents. The screensaver is the installed (stripped) .exe again under the name
    # cragfield.scr, from which it knows what it is.
    install(TARGETS cragfield cragfield_console RUNTIME DESTINATION .)
    install(CODE "file(COPY_FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/cragfield.exe\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/cragfield.scr\")")
    install(FILES ${documents} DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME cragfield-${PROJECT_VERSION}-windows-x64)
else()
    include(GNUInstallDirs)
    set(docDir ${CMAKE_INSTALL_DATADIR}/doc/cragfield)
    install(TARGETS cragfield cragfield-compare RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The render farm's driver: chunks of a long flight on Slurm or ssh hosts, one video.
    install(PROGRAMS ${CMAKE_SOURCE_DIR}/farm/cragfield-farm DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/cragfield.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 24 32 48 64 128 256)
        install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/cragfield-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME cragfield.png)
    endforeach()

    # The man page and the changelog carry the version; both compressed as Debian wants them,
    # gzip -n so that the same sources give the same bytes.
    # The man page's OPTIONS come from the option table that --help shows, at build time.
    set(generated ${CMAKE_BINARY_DIR}/packaging)
    add_executable(man_options ${CMAKE_SOURCE_DIR}/packaging/man_options.cpp)
    target_link_libraries(man_options PRIVATE cragfield_engine cragfield_resources)
    add_custom_command(
        OUTPUT ${generated}/cragfield.6 ${generated}/cragfield.6.gz
        COMMAND man_options ${generated}/options.roff
        COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/cragfield.6.in
                -DOPTIONS=${generated}/options.roff -DOUTPUT=${generated}/cragfield.6
                -DPROJECT_VERSION=${PROJECT_VERSION}
                -P ${CMAKE_SOURCE_DIR}/packaging/man_page.cmake
        DEPENDS man_options ${CMAKE_SOURCE_DIR}/packaging/cragfield.6.in
                ${CMAKE_SOURCE_DIR}/packaging/man_page.cmake
        COMMENT "Writing the man page"
        VERBATIM)
    add_custom_target(man_page ALL DEPENDS ${generated}/cragfield.6.gz)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${generated}/changelog
        @ONLY)
    execute_process(COMMAND gzip -9 -n -f -k ${generated}/changelog RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${generated}/changelog failed")
    endif()
    install(FILES ${generated}/cragfield.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    # The companion commands' pages are written by hand: compressed when configured, and again
    # when edited.
    foreach(page packaging/cragfield-compare.1 farm/cragfield-farm.1)
        get_filename_component(name ${page} NAME)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${page})
        execute_process(COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/${page}
            OUTPUT_FILE ${generated}/${name}.gz RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "gzip ${page} failed")
        endif()
        install(FILES ${generated}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()

    # The screensaver: the hack where Debian's xscreensaver looks for hacks (a link to the
    # program, which knows from --root or XSCREENSAVER_WINDOW that it draws for it), the file
    # that describes it to xscreensaver's settings, and the script that adds it to a user's
    # list of display modes.
    file(CREATE_LINK ../../${CMAKE_INSTALL_BINDIR}/cragfield ${generated}/cragfield-hack
        SYMBOLIC)
    install(FILES ${generated}/cragfield-hack DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
        RENAME cragfield)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/cragfield.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
    install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/add-to-xscreensaver.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cragfield)
    # The recorded tour, for --benchmark tour, and a camera path, for --path golden-hour.
    install(FILES ${CMAKE_SOURCE_DIR}/bench/flights/tour.flight
        ${CMAKE_SOURCE_DIR}/bench/flights/golden-hour.path
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cragfield/flights)
    install(FILES ${documents} ${generated}/changelog.gz
        ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${docDir})

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The summary above is the synopsis line; this the extended description below it.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Cragfield flies a free camera through a procedurally generated mountain
landscape with water, sky, clouds and fog, drawn in real time with OpenGL.
Mouse and keys steer; it also draws off-screen (headless) to PNG files and
has a benchmark mode. Mesa's software rasterizer suffices, slowly.")
    # The libraries the executable links are found by dpkg-shlibdeps. It cannot see what
    # libepoxy opens at run time, libGL and libEGL, nor Mesa's drivers behind them, without
    # which a machine with no GPU driver of its own draws nothing.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # cragfield-farm is a Python 3 script.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libgl1, libegl1, libgl1-mesa-dri, libegl-mesa0, libglx-mesa0, python3")
    # --video pipes its frames into the ffmpeg program; everything else runs without it.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg")
    # cragfield-farm submits to Slurm (sbatch, squeue, sacct), or runs on ssh hosts through
    # GNU parallel.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "slurm-client, parallel")
endif()
include(CPack)
