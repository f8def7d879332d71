# The Windows install folder: the program at its root with what it loads beside it, and the guide in docs/.
# packaging/CMakeLists.txt includes these rules on Windows; scripts/check-windows-recipe.sh includes the same
# file in a stand-in project on Linux (scripts/windows-stand-in), so the folder the installer is checked
# against is made by these rules and not by a second description of them.
# Needs the target vornik and the imported target Qt6Keychain::Qt6Keychain.

get_filename_component(VORNIK_WINDOWS_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

install(TARGETS vornik RUNTIME DESTINATION .)
# QtKeychain is built from source for Windows (.github/workflows/windows.yml) and is neither a Qt module for
# windeployqt nor a vcpkg library for vcpkg's DLL copying, so it comes beside the program here. Some of its
# CMake packages make Qt6Keychain::Qt6Keychain an alias of the imported target qt6keychain, and
# IMPORTED_RUNTIME_ARTIFACTS takes no alias.
get_target_property(vornik_keychain_target Qt6Keychain::Qt6Keychain ALIASED_TARGET)
if(NOT vornik_keychain_target)
    set(vornik_keychain_target Qt6Keychain::Qt6Keychain)
endif()
install(IMPORTED_RUNTIME_ARTIFACTS ${vornik_keychain_target} DESTINATION .)

# The guide where 帮助 → 用户指南 looks for it: docs/ beside the program.
install(FILES "${VORNIK_WINDOWS_SOURCE_DIR}/README.md" DESTINATION docs)
if(EXISTS "${VORNIK_WINDOWS_SOURCE_DIR}/docs")
    install(DIRECTORY "${VORNIK_WINDOWS_SOURCE_DIR}/docs/" DESTINATION docs)
endif()

# The Qt libraries, plugins (platform, SQLite driver, TLS), translations and the WebEngine process and
# resources. windeployqt itself rather than qt_generate_deploy_app_script: that one is a technical
# preview in Qt 6.4 and changed its signature in 6.5.
find_program(VORNIK_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
install(CODE "
    execute_process(COMMAND \"${VORNIK_WINDEPLOYQT}\" --no-compiler-runtime
                            \"\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:vornik>\"
                    COMMAND_ERROR_IS_FATAL ANY)
")

# The compiler's runtime libraries beside the program (msvcp140.dll...), so no redistributable is needed.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)
# OpenSSL and SQLite DLLs come beside the program through vcpkg's X_VCPKG_APPLOCAL_DEPS_INSTALL
# (CMakePresets.json).
