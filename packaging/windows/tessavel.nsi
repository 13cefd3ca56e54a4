; The Windows installer. scripts/build-windows.sh runs it as
;   makensis -DVERSION=x.y.z -DSTAGE=<folder> -DFILES=<install.nsh> -DUNFILES=<uninstall.nsh>
;            -DOUTFILE=<tessavel-setup.exe> tessavel.nsi
; where the two lists name every file of the staged folder, so that the uninstaller removes
; what was installed and nothing else a user may have put in the folder.
; A 64-bit installer for a 64-bit program (it also runs where Windows has no 32-bit layer).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!include "MUI2.nsh"
!include "x64.nsh"

Name "Tessavel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tessavel"
InstallDirRegKey HKLM "Software\Tessavel" "InstallDir"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessavel"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ; A 64-bit program: see the 64-bit registry and Program Files.
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Tessavel needs a 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Tessavel"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The shortcut starts in the program's folder, where the book lies beside it.
    CreateShortCut "$SMPROGRAMS\Tessavel.lnk" "$INSTDIR\tessavel.exe" "" "$INSTDIR\tessavel.exe" 0
    WriteRegStr HKLM "Software\Tessavel" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tessavel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tessavel project"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tessavel.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Tessavel.lnk"
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Only folders left empty go; the user's own notes and settings live elsewhere and stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\Tessavel"
SectionEnd
