# The program's icon (packaging/icons/vornik.svg) rendered to PNG at build time: the hicolor theme sizes the
# package installs (packaging/CMakeLists.txt) and the window icon built into vornik_ui as the resource
# :/icons/vornik/<size>.png (app/ProgramIcon.h). The window icon is made of PNGs because Qt reads PNG by itself,
# whereas SVG needs the plugins of Qt's SVG module, which nothing else in the program needs.
# Included from the top-level list: the resource's files must be made in the directory of vornik_ui.
set(VORNIK_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/icons/vornik.svg)
set(VORNIK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VORNIK_ICON_PNGS)
find_program(VORNIK_RSVG_CONVERT rsvg-convert)
if(VORNIK_RSVG_CONVERT)
    foreach(size ${VORNIK_ICON_SIZES})
        set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/vornik.png)
        add_custom_command(OUTPUT ${png}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                           COMMAND ${VORNIK_RSVG_CONVERT} -w ${size} -h ${size} ${VORNIK_ICON_SVG} -o ${png}
                           DEPENDS ${VORNIK_ICON_SVG}
                           VERBATIM)
        set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS vornik/${size}x${size}.png)
        list(APPEND VORNIK_ICON_PNGS ${png})
    endforeach()
    add_custom_target(vornik_icons ALL DEPENDS ${VORNIK_ICON_PNGS})
    qt_add_resources(vornik_ui vornik_icon PREFIX /icons FILES ${VORNIK_ICON_PNGS})
else()
    # Windows builds have no rsvg-convert; windeployqt brings Qt's SVG plugins there when Qt has them.
    if(NOT WIN32)
        message(WARNING "rsvg-convert not found (librsvg2-bin, scripts/install-deps.sh): the window icon is the "
                        "SVG alone, which shows only where Qt's SVG plugins are installed, and no PNG icon is installed")
    endif()
    set_source_files_properties(${VORNIK_ICON_SVG} PROPERTIES QT_RESOURCE_ALIAS vornik/vornik.svg)
    qt_add_resources(vornik_ui vornik_icon PREFIX /icons FILES ${VORNIK_ICON_SVG})
endif()
