; The Windows installer of Velmora: per user or per machine, a Start-menu
; shortcut, "Open with" for the picture kinds the window opens, velmora-cli on
; the PATH when asked for, and an uninstaller that removes what it installed.
;
;   makensis -DVERSION=1.0.0 -DBINDIR=DIR -DDOCDIR=DIR -DOUTFILE=FILE [-DAMD64] velmora.nsi
;
; BINDIR holds the .exe files (velmora.exe when the window was built,
; velmora-cli.exe, velmora-send.exe); DOCDIR holds README.txt and the
; licences/ folder. AMD64 makes a 64-bit installer of 64-bit programs (for
; 64-bit Windows, which alone can start it); without it, a 32-bit installer
; of 32-bit programs (for 32-bit Windows: on 64-bit Windows it asks first,
; naming the 64-bit installer, and a silent run goes on).
;
; Command line: /S silent; /CurrentUser or /AllUsers picks the mode (default:
; per machine when the user may, else per user); /ADDTOPATH puts the folder of
; velmora-cli.exe on the PATH; /D=FOLDER (last) the folder. The uninstaller
; takes /S too.

Unicode true
!ifdef AMD64
  Target amd64-unicode
  !define MULTIUSER_USE_PROGRAMFILES64
!endif

!define PRODUCT "Velmora"
!define MAKER "Tavrelo"
!define REG_PRODUCT "Software\${PRODUCT}"
!define REG_UNINSTALL "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PROGID "Velmora.Picture"

!if /FileExists "${BINDIR}\velmora.exe"
  !define HAVE_WINDOW
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma
ShowInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${MAKER}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; The mode of the installation, read back by the uninstaller.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${REG_PRODUCT}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${REG_PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallDir"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include StrFunc.nsh
${Using:StrFunc} StrStr
${Using:StrFunc} UnStrStr
${Using:StrFunc} UnStrRep
!include WinMessages.nsh
!include x64.nsh

!define MUI_ICON "${DOCDIR}\velmora.ico"
!define MUI_UNICON "${DOCDIR}\velmora.ico"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The picture kinds the window opens, for "Open with".
!macro ForEachExtension MACRO
  !insertmacro ${MACRO} ".png"
  !insertmacro ${MACRO} ".bmp"
  !insertmacro ${MACRO} ".ico"
  !insertmacro ${MACRO} ".emf"
  !insertmacro ${MACRO} ".wmf"
  !insertmacro ${MACRO} ".tif"
  !insertmacro ${MACRO} ".tiff"
!macroend

; The PATH of the installation's mode: the user's or the machine's.
!macro PathKey KEY_VAR
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy ${KEY_VAR} "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
  ${Else}
    StrCpy ${KEY_VAR} "Environment"
  ${EndIf}
!macroend

Section "${PRODUCT}" SecProgram
  SectionIn RO
  ; The folder that holds the installation's folder goes with it when this
  ; installer made it (a per-user "Programs" folder, say) and it is empty then.
  ${GetParent} "$INSTDIR" $0
  ${IfNot} ${FileExists} "$0\*.*"
    StrCpy $1 1
  ${Else}
    StrCpy $1 0
  ${EndIf}
  SetOutPath "$INSTDIR"
!ifdef HAVE_WINDOW
  File "${BINDIR}\velmora.exe"
!endif
  File "${BINDIR}\velmora-cli.exe"
  File "${BINDIR}\velmora-send.exe"
  File "${DOCDIR}\README.txt"
  SetOutPath "$INSTDIR\licences"
  File "${DOCDIR}\licences\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr SHCTX "${REG_PRODUCT}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${REG_PRODUCT}" "InstallDir" "$INSTDIR"
  WriteRegDWORD SHCTX "${REG_PRODUCT}" "MadeParent" $1
  WriteRegStr SHCTX "${REG_UNINSTALL}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${REG_UNINSTALL}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${REG_UNINSTALL}" "Publisher" "${MAKER}"
  WriteRegStr SHCTX "${REG_UNINSTALL}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${REG_UNINSTALL}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${REG_UNINSTALL}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${REG_UNINSTALL}" "NoModify" 1
  WriteRegDWORD SHCTX "${REG_UNINSTALL}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${REG_UNINSTALL}" "EstimatedSize" $0
!ifdef HAVE_WINDOW
  WriteRegStr SHCTX "${REG_UNINSTALL}" "DisplayIcon" "$INSTDIR\velmora.exe,0"
!endif
SectionEnd

!ifdef HAVE_WINDOW
Section "Start menu shortcut" SecShortcut
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\velmora.exe"
SectionEnd

!macro RegisterExtension EXT
  WriteRegStr SHCTX "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\velmora.exe\SupportedTypes" "${EXT}" ""
!macroend
!macro UnregisterExtension EXT
  DeleteRegValue SHCTX "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\${EXT}"
!macroend

Section "Open pictures with ${PRODUCT}" SecOpenWith
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "Picture (${PRODUCT})"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\velmora.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\velmora.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\velmora.exe" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "Software\Classes\Applications\velmora.exe\shell\open\command" "" '"$INSTDIR\velmora.exe" "%1"'
  !insertmacro ForEachExtension RegisterExtension
  WriteRegDWORD SHCTX "${REG_PRODUCT}" "OpenWith" 1
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
!endif

Section /o "Add velmora-cli to the PATH" SecPath
  !insertmacro PathKey $1
  ${If} $MultiUser.InstallMode == "AllUsers"
    ReadRegStr $2 HKLM "$1" "Path"
  ${Else}
    ReadRegStr $2 HKCU "$1" "Path"
  ${EndIf}
  ${StrStr} $3 ";$2;" ";$INSTDIR;"
  ${If} $3 == ""
    ${If} $2 == ""
      StrCpy $2 "$INSTDIR"
    ${Else}
      StrCpy $2 "$2;$INSTDIR"
    ${EndIf}
    ${If} $MultiUser.InstallMode == "AllUsers"
      WriteRegExpandStr HKLM "$1" "Path" "$2"
    ${Else}
      WriteRegExpandStr HKCU "$1" "Path" "$2"
    ${EndIf}
    WriteRegDWORD SHCTX "${REG_PRODUCT}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
  ${EndIf}
SectionEnd

LangString DESC_Program ${LANG_ENGLISH} "The window, velmora-cli and velmora-send, the README and the licences."
LangString DESC_Path ${LANG_ENGLISH} "Lets a command prompt run velmora-cli by its name."
LangString ASK_32_ON_64 ${LANG_ENGLISH} "This installs the 32-bit ${PRODUCT}, for 32-bit Windows. This Windows is 64-bit: velmora-${VERSION}-win64-setup.exe installs the 64-bit programs.$\n$\nInstall the 32-bit programs anyway?"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} $(DESC_Path)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
!ifndef AMD64
  ; A 64-bit program has the whole address space of a 64-bit system, where
  ; a 32-bit one has 2 GiB: the 64-bit installer is the one to run there.
  ${If} ${RunningX64}
    MessageBox MB_YESNO|MB_ICONQUESTION "$(ASK_32_ON_64)" /SD IDYES IDYES +2
    Abort
  ${EndIf}
!endif
  !insertmacro MULTIUSER_INIT
  ${GetParameters} $0
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 SHCTX "${REG_PRODUCT}" "AddedToPath"
  ${If} $0 == 1
    !insertmacro PathKey $1
    ${If} $MultiUser.InstallMode == "AllUsers"
      ReadRegStr $2 HKLM "$1" "Path"
    ${Else}
      ReadRegStr $2 HKCU "$1" "Path"
    ${EndIf}
    ; Take the folder out wherever it stands, then the separators around it.
    ${UnStrRep} $2 ";$2;" ";$INSTDIR;" ";"
    StrCpy $3 $2 1
    ${If} $3 == ";"
      StrCpy $2 $2 "" 1
    ${EndIf}
    StrCpy $3 $2 1 -1
    ${If} $3 == ";"
      StrCpy $2 $2 -1
    ${EndIf}
    ; A PATH that held only this folder goes, as it came.
    ${If} $MultiUser.InstallMode == "AllUsers"
      ${If} $2 == ""
        DeleteRegValue HKLM "$1" "Path"
      ${Else}
        WriteRegExpandStr HKLM "$1" "Path" "$2"
      ${EndIf}
    ${ElseIf} $2 == ""
      DeleteRegValue HKCU "$1" "Path"
    ${Else}
      WriteRegExpandStr HKCU "$1" "Path" "$2"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
  ${EndIf}

!ifdef HAVE_WINDOW
  ReadRegDWORD $0 SHCTX "${REG_PRODUCT}" "OpenWith"
  ${If} $0 == 1
    !insertmacro ForEachExtension UnregisterExtension
    DeleteRegKey SHCTX "Software\Classes\Applications\velmora.exe"
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\velmora.exe"
!endif
  Delete "$INSTDIR\velmora-cli.exe"
  Delete "$INSTDIR\velmora-send.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegDWORD $0 SHCTX "${REG_PRODUCT}" "MadeParent"
  ${If} $0 == 1
    ${GetParent} "$INSTDIR" $1
    RMDir "$1"
  ${EndIf}
  DeleteRegKey SHCTX "${REG_UNINSTALL}"
  DeleteRegKey SHCTX "${REG_PRODUCT}"
SectionEnd
