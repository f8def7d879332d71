; The Windows installer, made from a staged install of the program:
;   cmake --install BUILD --config Release --prefix STAGE
;   makensis /DSTAGE_DIR=STAGE /DVERSION=1.0.0.0 [/DOUTFILE=vornik-1.0.0.0-setup.exe] [/DCMAKE=cmake]
;            packaging\windows\vornik.nsi
; When it is made, install-list.cmake (run with CMake) lists what STAGE holds. The installer writes that list
; into the install folder (uninstall.lst), and the uninstaller removes only what the list names: files, then
; the folders that are empty after them. Whatever else is in the folder stays: a user's files, and the store
; (TBData) and tips file that a copy run with administrator rights made beside the program before the list
; told it that it is installed. With the list beside it the program keeps its store in the user's own data
; folder (%APPDATA%\Vornik\TBData), with or without administrator rights (AppPaths). The installer takes a
; new or empty folder, or one with an earlier install of ours, whose listed files it removes first; it
; refuses a folder that holds anything else.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef STAGE_DIR
  !error "STAGE_DIR must name the staged install folder (cmake --install ... --prefix STAGE_DIR)"
!endif
!ifndef VERSION
  !error "VERSION must be the program's version (project() in CMakeLists.txt)"
!endif
!ifndef OUTFILE
  !define OUTFILE "vornik-${VERSION}-setup.exe"
!endif
!ifndef CMAKE
  !define CMAKE "cmake"
!endif

!define PRODUCT "Vornik"
!define EXE "vornik.exe"
!define UNINSTALLER "uninstall.exe"
; The list of what the installer installed. The program looks for it under this name too
; (AppPaths::InstallerListName); scripts/check-windows-recipe.sh checks that the two agree.
!define INSTALL_LIST "uninstall.lst"
!define REG_KEY "Software\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

; VORNIK_WRITE_INSTALL_LIST: the lines of the list, made from STAGE_DIR now, so it names what File /r takes
; (makensis works in this script's folder, where install-list.cmake is).
!tempfile INSTALL_LIST_NSH
!system '"${CMAKE}" "-DSTAGE_DIR=${STAGE_DIR}" "-DOUTPUT=${INSTALL_LIST_NSH}" -P install-list.cmake' = 0
!include /CHARSET=UTF8 "${INSTALL_LIST_NSH}"
!delfile "${INSTALL_LIST_NSH}"

Name "$(ProductName)"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${REG_KEY}" "InstallDir"
RequestExecutionLevel admin
VIProductVersion "${VERSION}"
; The copyright line of the version information is for the maker to state; until then it stays out.
!pragma warning disable 9100
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

!define MUI_ABORTWARNING
; No "run now" on the last page: started from the installer the program would run with administrator rights.
!insertmacro MUI_PAGE_WELCOME
; The folder is checked on leaving the page, which stays up until the folder is one the installer may use.
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

; The first language is the one used where the system's is neither.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString ProductName ${LANG_SIMPCHINESE} "${PRODUCT} 店铺同步"
LangString ProductName ${LANG_ENGLISH} "${PRODUCT}"
LangString UninstallName ${LANG_SIMPCHINESE} "卸载 ${PRODUCT} 店铺同步"
LangString UninstallName ${LANG_ENGLISH} "Uninstall ${PRODUCT}"
LangString Needs64Bit ${LANG_SIMPCHINESE} "${PRODUCT} 需要 64 位的 Windows。"
LangString Needs64Bit ${LANG_ENGLISH} "${PRODUCT} needs a 64-bit Windows."
LangString FolderInUse ${LANG_SIMPCHINESE} "所选的文件夹中已有其他文件：$\r$\n$INSTDIR$\r$\n$\r$\n请选择一个空文件夹或新文件夹，或者以前安装 ${PRODUCT} 的文件夹。"
LangString FolderInUse ${LANG_ENGLISH} "The chosen folder already holds other files:$\r$\n$INSTDIR$\r$\n$\r$\nPlease choose an empty or new folder, or the folder ${PRODUCT} was installed to before."
LangString ListNotWritten ${LANG_SIMPCHINESE} "无法写入安装清单：$\r$\n$INSTDIR\${INSTALL_LIST}"
LangString ListNotWritten ${LANG_ENGLISH} "Could not write the list of installed files:$\r$\n$INSTDIR\${INSTALL_LIST}"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "$(Needs64Bit)"
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Pushes 1 when the installer may use $INSTDIR: a folder that does not exist yet, an empty one, or one with the
; list of an earlier install of ours; else 0.
Function InstallFolderUsable
  Push $0
  Push $1
  Push $2
  StrCpy $2 1
  ${IfNot} ${FileExists} "$INSTDIR\${INSTALL_LIST}"
    ${If} ${FileExists} "$INSTDIR\*.*"
      FindFirst $0 $1 "$INSTDIR\*.*"
      ${DoWhile} $1 != ""
        ${If} $1 != "."
        ${AndIf} $1 != ".."
          StrCpy $2 0
          ${Break}
        ${EndIf}
        FindNext $0 $1
      ${Loop}
      FindClose $0
    ${ElseIf} ${FileExists} "$INSTDIR"
      StrCpy $2 0 ; a file by that name
    ${EndIf}
  ${EndIf}
  Exch $2
  Exch
  Pop $1
  Exch
  Pop $0
FunctionEnd

Function DirectoryLeave
  Call InstallFolderUsable
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(FolderInUse)"
    Abort
  ${EndIf}
FunctionEnd

; The functions the installer and the uninstaller both use (an uninstaller's have the prefix un.).
!macro LIST_FUNCTIONS UN
; Pushes 1 when the entry on the stack is a plain path inside the install folder, else 0. The list lies in a
; folder a user may have been given the right to write, and the uninstaller runs with administrator rights:
; an entry with a drive, a leading backslash, a ".." step, a slash or a wildcard is never acted on.
Function ${UN}IsPlainEntry
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 1
  ${If} $0 == ""
    StrCpy $3 0
  ${EndIf}
  StrCpy $1 $0 1
  ${If} $1 == "\"
    StrCpy $3 0
  ${EndIf}
  StrCpy $0 "\$0\"
  StrCpy $2 0
  ${Do}
    StrCpy $1 $0 1 $2
    ${If} $1 == ""
      ${Break}
    ${EndIf}
    ${If} $1 == ":"
    ${OrIf} $1 == "/"
    ${OrIf} $1 == "*"
    ${OrIf} $1 == "?"
      StrCpy $3 0
    ${EndIf}
    StrCpy $1 $0 4 $2
    ${If} $1 == "\..\"
      StrCpy $3 0
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Removes what the list in $INSTDIR names, in its order: files, then folders, each folder only when empty.
Function ${UN}RemoveListedFiles
  Push $0
  Push $1
  Push $2
  ClearErrors
  FileOpen $0 "$INSTDIR\${INSTALL_LIST}" r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileReadUTF16LE $0 $1
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ${Do}
        StrCpy $2 $1 1 -1
        ${If} $2 == "$\n"
        ${OrIf} $2 == "$\r"
          StrCpy $1 $1 -1
        ${Else}
          ${Break}
        ${EndIf}
      ${Loop}
      Push $1
      Call ${UN}IsPlainEntry
      Pop $2
      ${If} $2 == 1
        StrCpy $2 $1 1 -1
        ${If} $2 == "\"
          StrCpy $1 $1 -1
          RMDir "$INSTDIR\$1"
        ${Else}
          Delete "$INSTDIR\$1"
        ${EndIf}
      ${EndIf}
    ${Loop}
    FileClose $0
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro LIST_FUNCTIONS ""
!insertmacro LIST_FUNCTIONS "un."

; The shortcuts an install made, under the names in the language it ran in (kept in the registry).
!macro REMOVE_SHORTCUTS
  ReadRegStr $1 HKLM "${REG_KEY}" "ShortcutName"
  ReadRegStr $2 HKLM "${REG_KEY}" "UninstallShortcutName"
  ${If} $1 == ""
    StrCpy $1 "$(ProductName)"
  ${EndIf}
  ${If} $2 == ""
    StrCpy $2 "$(UninstallName)"
  ${EndIf}
  Delete "$DESKTOP\$1.lnk"
  Delete "$SMPROGRAMS\$1\$1.lnk"
  Delete "$SMPROGRAMS\$1\$2.lnk"
  RMDir "$SMPROGRAMS\$1"
!macroend

Section "Install"
  SetShellVarContext all
  ; Again here for a silent install (/S /D=...), which shows no folder page.
  Call InstallFolderUsable
  Pop $0
  ${If} $0 != 1
    MessageBox MB_ICONSTOP "$(FolderInUse)" /SD IDOK
    Abort
  ${EndIf}
  ; Over an earlier install of ours: its files go first, so none that this version no longer has stays.
  Call RemoveListedFiles
  !insertmacro REMOVE_SHORTCUTS

  SetOutPath "$INSTDIR"
  File /r "${STAGE_DIR}/*"
  ClearErrors
  FileOpen $0 "$INSTDIR\${INSTALL_LIST}" w
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "$(ListNotWritten)" /SD IDOK
    Abort
  ${EndIf}
  !insertmacro VORNIK_WRITE_INSTALL_LIST $0
  FileClose $0
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateDirectory "$SMPROGRAMS\$(ProductName)"
  CreateShortCut "$SMPROGRAMS\$(ProductName)\$(ProductName).lnk" "$INSTDIR\${EXE}"
  CreateShortCut "$SMPROGRAMS\$(ProductName)\$(UninstallName).lnk" "$INSTDIR\${UNINSTALLER}"
  CreateShortCut "$DESKTOP\$(ProductName).lnk" "$INSTDIR\${EXE}"

  WriteRegStr HKLM "${REG_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${REG_KEY}" "ShortcutName" "$(ProductName)"
  WriteRegStr HKLM "${REG_KEY}" "UninstallShortcutName" "$(UninstallName)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "$(ProductName)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; The shortcuts and registry keys belong to the latest install; an uninstaller left in another folder by an
  ; install elsewhere removes its own files only.
  ReadRegStr $0 HKLM "${REG_KEY}" "InstallDir"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    !insertmacro REMOVE_SHORTCUTS
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${REG_KEY}"
  ${EndIf}
  Call un.RemoveListedFiles
  Delete "$INSTDIR\${INSTALL_LIST}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR" ; only when nothing else is in it
SectionEnd
