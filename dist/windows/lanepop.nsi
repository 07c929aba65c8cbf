; The installer of Lanepop for Windows: for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Lanepop, with a Start-menu shortcut and an entry in the list of
; installed apps; its uninstaller removes exactly what it made. /S installs and uninstalls
; silently. Built by scripts/windows-package.sh, which defines VERSION, STAGE (the folder with
; lanepop.exe, LICENSE.txt and README.txt), ICON, SIZE_KB and OUTFILE.
; A 64-bit installer for a 64-bit game.
Target amd64-unicode
SetCompressor /SOLID lzma
; No file times inside: the same files give the same installer.
SetDateSave off
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lanepop"

Name "Lanepop"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lanepop"
Icon "${ICON}"
UninstallIcon "${ICON}"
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

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\LICENSE.txt"

Section "Lanepop"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    ; A newer version goes over an older one in place: the same files, the same entry.
    File "${STAGE}\lanepop.exe"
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
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Lanepop.lnk"
    Delete "$INSTDIR\lanepop.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only if empty: anything the player put there stays.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
