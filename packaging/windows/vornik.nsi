; The Windows installer, made from a staged install of the program:
;   cmake --install BUILD --config Release --prefix STAGE
;   makensis /DSTAGE_DIR=STAGE /DVERSION=1.0.0.0 [/DOUTFILE=vornik-1.0.0.0-setup.exe] packaging\windows\vornik.nsi
; It installs to Program Files, where a user may not write: the program then keeps its store in the user's own
; data folder (%APPDATA%\Vornik\TBData). The uninstaller leaves that folder alone, and a store a copy run
; with administrator rights made beside the program (TBData) too.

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

!define PRODUCT "Vornik"
!define EXE "vornik.exe"
!define REG_KEY "Software\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

!include "MUI2.nsh"
!include "x64.nsh"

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

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE_DIR}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\$(ProductName)"
  CreateShortCut "$SMPROGRAMS\$(ProductName)\$(ProductName).lnk" "$INSTDIR\${EXE}"
  CreateShortCut "$SMPROGRAMS\$(ProductName)\$(UninstallName).lnk" "$INSTDIR\uninstall.exe"
  CreateShortCut "$DESKTOP\$(ProductName).lnk" "$INSTDIR\${EXE}"

  WriteRegStr HKLM "${REG_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${REG_KEY}" "ShortcutName" "$(ProductName)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "$(ProductName)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put into the install folder: everything but a store (TBData) and the tips file
; that a copy run with administrator rights may have made beside the program.
Function un.RemoveInstalledFiles
  FindFirst $0 $1 "$INSTDIR\*"
  loop:
    StrCmp $1 "" done
    StrCmp $1 "." next
    StrCmp $1 ".." next
    StrCmp $1 "TBData" next
    StrCmp $1 "VNKTips.txt" next
    IfFileExists "$INSTDIR\$1\*.*" 0 file
      RMDir /r "$INSTDIR\$1"
      Goto next
    file:
      Delete "$INSTDIR\$1"
    next:
    FindNext $0 $1
    Goto loop
  done:
  FindClose $0
  RMDir "$INSTDIR" ; only when nothing was kept
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; The shortcuts carry the name of the language they were made in.
  ReadRegStr $2 HKLM "${REG_KEY}" "ShortcutName"
  StrCmp $2 "" 0 +2
    StrCpy $2 "$(ProductName)"
  Delete "$DESKTOP\$2.lnk"
  RMDir /r "$SMPROGRAMS\$2"
  Call un.RemoveInstalledFiles
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${REG_KEY}"
SectionEnd
