; The installer of Lanepop for Windows: for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Lanepop, with a Start-menu shortcut, an entry in the list of installed
; apps, and recordings (.lanepop) that open with the game; its uninstaller removes exactly what it
; made. /S installs and uninstalls silently. Built by scripts/windows-package.sh, which defines
; VERSION, STAGE (the folder with lanepop.exe, lanepop.com, LICENSE.txt and README.txt), ICON,
; PANEL (the picture of the first and last pages), SIZE_KB and OUTFILE.
; A 64-bit installer for a 64-bit game.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma
; No file times inside: the same files give the same installer.
SetDateSave off
RequestExecutionLevel user
; Sharp on a scaled display, in the look of the system's own dialogs.
ManifestDPIAware true
XPStyle on

!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lanepop"
!define CLASSES "Software\Classes"
!define PROGID "Lanepop.Recording"

Name "Lanepop"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lanepop"
BrandingText "Lanepop ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Lanepop"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Lanepop ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "The Lanepop developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Lanepop developers. Free software under the zlib licence."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PANEL}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${PANEL}"
!define MUI_WELCOMEPAGE_TEXT "This installs Lanepop ${VERSION} for you alone, in a folder of your own: it needs no administrator rights, and nothing of it is shared with the rest of the system.$\r$\n$\r$\nIf Lanepop is running, close it first.$\r$\n$\r$\nClick Next to continue."
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\lanepop.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Lanepop"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running game keeps its files from being replaced or removed. Rather than the stock error on
; the first file, one question that says what to do; Cancel stops before anything is changed.
!macro WaitForTheGameToClose UN
Function ${UN}WaitForTheGameToClose
    check:
    ClearErrors
    ${If} ${FileExists} "$INSTDIR\lanepop.exe"
        FileOpen $0 "$INSTDIR\lanepop.exe" a
        FileClose $0
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\lanepop.com"
        FileOpen $0 "$INSTDIR\lanepop.com" a
        FileClose $0
    ${EndIf}
    ${If} ${Errors}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Lanepop is running. Close it and press Retry." /SD IDCANCEL IDRETRY check
        Abort "Lanepop is running."
    ${EndIf}
FunctionEnd
!macroend
!insertmacro WaitForTheGameToClose ""
!insertmacro WaitForTheGameToClose "un."

; The uninstaller runs from a copy of itself in %TEMP%, so that it can remove its own file, and
; would leave that copy for a restart to remove, which a user without administrator rights cannot
; ask for. Once it has ended, a hidden command prompt removes it instead.
Function un.RemoveOurCopyWhenDone
    StrLen $1 "$TEMP\~nsu"
    StrCpy $2 "$EXEDIR" $1
    ${If} $2 == "$TEMP\~nsu"
        SetOutPath "$TEMP"  ; the prompt's own folder, which must not be the one it removes
        ExecShell "" "$SYSDIR\cmd.exe" '/d /q /c for /l %i in (1,1,60) do (ping -n 2 127.0.0.1 >nul & del /f /q "$EXEPATH" 2>nul & rd "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' SW_HIDE
    ${EndIf}
FunctionEnd
Function un.onGUIEnd
    Call un.RemoveOurCopyWhenDone
FunctionEnd
Function un.onUninstFailed
    ${If} ${Silent}
        Call un.RemoveOurCopyWhenDone
    ${EndIf}
FunctionEnd

Section "Lanepop"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    Call WaitForTheGameToClose
    ; A newer version goes over an older one in place: the same files, the same entries.
    File "${STAGE}\lanepop.exe"
    File "${STAGE}\lanepop.com"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\README.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Lanepop.lnk" "$INSTDIR\lanepop.exe" "" "$INSTDIR\lanepop.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lanepop"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Lanepop developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lanepop.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; Recordings open with the game, by double-click or "Open with".
    WriteRegStr HKCU "${CLASSES}\.lanepop" "" "${PROGID}"
    WriteRegStr HKCU "${CLASSES}\.lanepop\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Lanepop recording"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\lanepop.exe",0'
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell" "" "open"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "" "Watch with Lanepop"
    WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\lanepop.exe" --replay "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; the associations changed
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Call un.WaitForTheGameToClose
    Delete "$SMPROGRAMS\Lanepop.lnk"
    Delete "$INSTDIR\lanepop.exe"
    Delete "$INSTDIR\lanepop.com"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only if empty: anything the player put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "${CLASSES}\${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.lanepop\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.lanepop\OpenWithProgids"
    ; The type stays named for another program that took it over since.
    ReadRegStr $0 HKCU "${CLASSES}\.lanepop" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue HKCU "${CLASSES}\.lanepop" ""
    ${EndIf}
    DeleteRegKey /ifempty HKCU "${CLASSES}\.lanepop"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
    ${If} ${Silent}
        Call un.RemoveOurCopyWhenDone
    ${EndIf}
SectionEnd
