; The Windows installer of Kalvimo: both programs into Program Files, a
; Start menu entry with the program's icon, and an uninstaller that removes
; exactly what was installed. Result files are never touched: they live in
; the user's own folders, not in the program folder.
;
;   makensis -DVERSION=0.62 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> kalvimo.nsi
;
; STAGE holds kalvimo.exe, kalvimo-cli.exe, LIESMICH.txt and LICENSE.txt.
; A 64-bit installer for the 64-bit programs: it runs wherever they run
; (and under a Wine without 32-bit support).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!ifndef VERSION
  !error "VERSION is missing (-DVERSION=...)"
!endif
!ifndef STAGE
  !error "STAGE is missing (-DSTAGE=...)"
!endif
!ifndef OUTFILE
  !define OUTFILE "Kalvimo-${VERSION}-setup.exe"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvimo"

Name "Kalvimo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kalvimo"
InstallDirRegKey HKLM "Software\Kalvimo" "InstallDir"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "Kalvimo"
VIAddVersionKey /LANG=1031 "FileDescription" "Kalvimo: zählt, sortiert und bereitet die Result-Dateien des Muon-Clients auf"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Kalvimo"

!define MUI_ICON "${STAGE}\kalvimo.ico"
!define MUI_UNICON "${STAGE}\kalvimo.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kalvimo.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Kalvimo jetzt starten"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\LIESMICH.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "LIESMICH.txt anzeigen"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Kalvimo" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\kalvimo.exe"
  File "${STAGE}\kalvimo-cli.exe"
  File "${STAGE}\kalvimo.ico"
  File "${STAGE}\LIESMICH.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"

  ; The Start menu entry for every user, with the program's icon. Kalvimo
  ; works in the folder it starts in (its mervo.rc, its lock): that is the
  ; public documents folder, where every user may write, never the program
  ; folder.
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\Kalvimo"
  SetOutPath "$DOCUMENTS"
  CreateShortcut "$SMPROGRAMS\Kalvimo\Kalvimo.lnk" "$INSTDIR\kalvimo.exe" "" "$INSTDIR\kalvimo.exe" 0
  CreateShortcut "$SMPROGRAMS\Kalvimo\Kalvimo deinstallieren.lnk" "$INSTDIR\Deinstallieren.exe"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "Software\Kalvimo" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kalvimo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kalvimo.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kalvimo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files installed above, by name: a folder that holds anything else
; (result files the user put there, a mervo.rc) keeps it and stays.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Kalvimo\Kalvimo.lnk"
  Delete "$SMPROGRAMS\Kalvimo\Kalvimo deinstallieren.lnk"
  RMDir "$SMPROGRAMS\Kalvimo"

  Delete "$INSTDIR\kalvimo.exe"
  Delete "$INSTDIR\kalvimo-cli.exe"
  Delete "$INSTDIR\kalvimo.ico"
  Delete "$INSTDIR\LIESMICH.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Deinstallieren.exe"
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Kalvimo"
SectionEnd
