; The Windows installer and its uninstaller, made by scripts/windows-installer.sh from the zip's own
; files. For the current user without administrator rights (%LOCALAPPDATA%\Programs\Vexmire) unless
; it runs as administrator (Program Files, for all users); /CurrentUser or /AllUsers choose, /S is
; silent, /DesktopShortcut adds the desktop shortcut to a silent install.
; Defined by the script: VERSION, VERSION4 (four numbers), OUTFILE, FILES (the zip's folder), ICON,
; INSTALL_LIST and REMOVE_LIST (the File and Delete lines of every file the zip holds).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexmire"
!define PROG_ID "Vexmire.Replay"
!define PUBLISHER "The Vexmire developers"
; SHChangeNotify(SHCNE_ASSOCCHANGED): Explorer shows the replays' new icon at once.
!define NOTIFY_ASSOCIATIONS "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"

Name "Vexmire"
Caption "Vexmire ${VERSION} Setup"
OutFile "${OUTFILE}"
BrandingText "Vexmire ${VERSION}"
VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Vexmire"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Vexmire ${VERSION} Setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

Var allUsers
Var playerSettings
Var playerState

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FILES}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\vexmire.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Vexmire (required)" SectionGame
  SectionIn RO
  !include "${INSTALL_LIST}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vexmire.lnk" "$INSTDIR\vexmire.exe" "" "$INSTDIR\vexmire.exe" 0

  ; The entry in Apps / Add or Remove Programs.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Vexmire"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\vexmire.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; A replay opens with the game, which plays it, and wears the game's icon.
  WriteRegStr SHCTX "Software\Classes\.vxr" "" "${PROG_ID}"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}" "" "Vexmire replay"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\DefaultIcon" "" '"$INSTDIR\vexmire.exe",0'
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\vexmire.exe" --play "%1"'
  System::Call "${NOTIFY_ASSOCIATIONS}"
SectionEnd

Section /o "Desktop shortcut" SectionDesktop
  CreateShortcut "$DESKTOP\Vexmire.lnk" "$INSTDIR\vexmire.exe" "" "$INSTDIR\vexmire.exe" 0
SectionEnd

LangString DESC_GAME ${LANG_ENGLISH} "The game, its tools and data, a Start menu shortcut, and replays (.vxr) opening with the game."
LangString DESC_DESKTOP ${LANG_ENGLISH} "A shortcut to the game on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionGame} $(DESC_GAME)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} $(DESC_DESKTOP)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Whether this installation is for all users: asked for on the command line, else whether the
; installer runs as administrator.
Function .onInit
  ${GetParameters} $R0
  UserInfo::GetAccountType
  Pop $R1
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R2
  ${IfNot} ${Errors}
    StrCpy $allUsers 1
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R2
    ${IfNot} ${Errors}
      StrCpy $allUsers 0
    ${ElseIf} $R1 == "Admin"
      StrCpy $allUsers 1
    ${Else}
      StrCpy $allUsers 0
    ${EndIf}
  ${EndIf}
  ${If} $allUsers == 1
    ${If} $R1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "Installing Vexmire for all users needs administrator rights: start the installer with Run as administrator, or install it for yourself alone." /SD IDOK
      Abort
    ${EndIf}
    SetShellVarContext all
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\Vexmire"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Vexmire"
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/DesktopShortcut" $R2
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionDesktop}
  ${EndIf}
FunctionEnd

; The uninstaller removes what this installation made: the one for all users is the one whose
; folder the machine's entry names. The player's own folders are those of whoever uninstalls.
Function un.onInit
  SetShellVarContext current
  StrCpy $playerSettings "$APPDATA\Vexmire"
  StrCpy $playerState "$LOCALAPPDATA\Vexmire"
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
  ${AndIf} $R0 == $INSTDIR
    UserInfo::GetAccountType
    Pop $R1
    ${If} $R1 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "Vexmire was installed for all users: removing it needs administrator rights (Run as administrator)." /SD IDOK
      Abort
    ${EndIf}
    StrCpy $allUsers 1
    SetShellVarContext all
  ${Else}
    StrCpy $allUsers 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !include "${REMOVE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  ; Left standing when the player keeps files of their own in it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vexmire.lnk"
  Delete "$DESKTOP\Vexmire.lnk"

  ; The replays' association, unless another program has taken .vxr since.
  ReadRegStr $0 SHCTX "Software\Classes\.vxr" ""
  ${If} $0 == "${PROG_ID}"
    DeleteRegKey SHCTX "Software\Classes\.vxr"
  ${EndIf}
  DeleteRegKey SHCTX "Software\Classes\${PROG_ID}"
  System::Call "${NOTIFY_ASSOCIATIONS}"

  ; What the player made stays unless they say otherwise (and a silent uninstall keeps it). The
  ; screenshots are in their Pictures folder and always stay.
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Remove your Vexmire settings, replays and best scores too?$\n$\n$playerSettings$\n$playerState$\n$\nThey stay if you answer No." /SD IDNO IDNO keep
    RMDir /r "$playerSettings"
    RMDir /r "$playerState"
  keep:
  ; Last, so that a script waiting for the uninstaller sees the entry go when all is done.
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
