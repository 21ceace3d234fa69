; The Windows installer, tiltaim-<version>-setup-x64.exe, made by tools/package_windows.sh:
;   makensis -DVERSION=0.1.0 -DSTAGE_LIST=<file lists> -DICON=<tiltaim.ico> -DSIZE_KB=<size>
;            -DOUTFILE=<setup.exe> tiltaim.nsi
; STAGE_LIST.install.nsh installs the zip's files, STAGE_LIST.uninstall.nsh deletes them again.
; It installs for every user of the machine into Program Files\tiltaim, adds a Start-menu entry
; that opens the desktop, lets the phones' traffic through Windows Firewall, and registers its
; uninstaller in Apps & features. /S installs or uninstalls without a window.
; The per-user preferences and keys in %APPDATA%\tiltaim stay when it is uninstalled, as a
; reinstall should find the phones it already trusts.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tiltaim"
; The desktop's default ports (tiltaim --help): the game and the LAN discovery on UDP, the page for
; phones in a browser on TCP. Each rule is for tiltaim.exe only and for hosts on the local subnet
; only, since the phones are on the same network; on every profile, because Windows files a new
; home network as Public until its user says otherwise.
!define GAME_PORT 7777
!define DISCOVERY_PORT 47777
!define WEB_PORT 7778
!define RULE_GAME "tiltaim game (UDP ${GAME_PORT})"
!define RULE_DISCOVERY "tiltaim discovery (UDP ${DISCOVERY_PORT})"
!define RULE_WEB "tiltaim browser phones (TCP ${WEB_PORT})"

Name "tiltaim ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\tiltaim"
BrandingText "tiltaim ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "tiltaim"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "tiltaim installer"
VIAddVersionKey "LegalCopyright" "The tiltaim developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; firewall_rule NAME PROTOCOL PORT: replaces any rule of that name, so a reinstall leaves one.
; netsh's failure (a firewall service that is off, a policy that forbids local rules) does not stop
; the install: the program runs, and the log says which rule is missing.
!macro firewall_rule NAME PROTOCOL PORT
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${NAME}"'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${NAME}" dir=in action=allow protocol=${PROTOCOL} localport=${PORT} program="$INSTDIR\tiltaim.exe" remoteip=localsubnet profile=any enable=yes'
  Pop $0
  ${If} $0 != 0
    DetailPrint "Windows Firewall did not take the rule $\"${NAME}$\" (netsh said $0): phones may not find or reach this desktop."
  ${EndIf}
!macroend

!macro remove_firewall_rule NAME
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${NAME}"'
  Pop $0
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "tiltaim is built for 64-bit Windows (x64)." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "tiltaim"
  ; An installed tiltaim, of this version or another, is uninstalled first: only its own
  ; uninstaller knows the files it installed. It runs in place (_?=) so that this waits for it.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Uninstalling the tiltaim in $0 first"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  !include "${STAGE_LIST}.install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\tiltaim.lnk" "$INSTDIR\tiltaim.exe" "desktop" "$INSTDIR\tiltaim.ico" 0 \
    SW_SHOWNORMAL "" "Aim and click this computer's mouse with a phone"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "tiltaim"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The tiltaim developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tiltaim.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  !insertmacro firewall_rule "${RULE_GAME}" UDP ${GAME_PORT}
  !insertmacro firewall_rule "${RULE_DISCOVERY}" UDP ${DISCOVERY_PORT}
  !insertmacro firewall_rule "${RULE_WEB}" TCP ${WEB_PORT}
SectionEnd

Section "Uninstall"
  !insertmacro remove_firewall_rule "${RULE_GAME}"
  !insertmacro remove_firewall_rule "${RULE_DISCOVERY}"
  !insertmacro remove_firewall_rule "${RULE_WEB}"
  Delete "$SMPROGRAMS\tiltaim.lnk"
  ; NOTE: only the files this installer put there, and the folders only once empty, so a folder
  ; chosen by hand (say Program Files itself) loses nothing of anyone else's.
  !include "${STAGE_LIST}.uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
