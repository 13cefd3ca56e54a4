#!/usr/bin/env bash
# Checks the arrows between the layers in the includes; names every break and fails on one.
#   - The core (src/reader, app, search, notes, output, options, feast) includes no header of
#     Qt's widget or print modules, nothing of src/widgets or src/forms, and of src/platform
#     only platform/platform.h and platform/filesystem.h (a file's identity, flushing and a
#     replacing rename, which the book engine and the rescue files need on every system; it
#     does not need platform/files.h: the platform writes files).
#   - Inside the core a library includes only the libraries it links (reader at the bottom,
#     app on it, the others on app), so no arrow runs back up.
#   - src/platform includes nothing of the layers above it.
#   - src/widgets never includes a window (src/forms).
set -euo pipefail
cd "$(dirname "$0")/.."

core=(src/reader src/app src/search src/notes src/output src/options src/feast)

# Qt's own headers tell which names belong to its widget and print modules.
qt_headers=${QT_HEADERS:-}
for tool in qmake6 qtpaths6; do
    [[ -z $qt_headers ]] && command -v "$tool" > /dev/null &&
        qt_headers=$("$tool" -query QT_INSTALL_HEADERS 2> /dev/null || true)
done
if [[ ! -d $qt_headers/QtWidgets ]]; then
    for dir in /usr/include/*/qt6 /usr/include/qt6; do
        [[ -d $dir/QtWidgets ]] && qt_headers=$dir && break
    done
fi
if [[ ! -d $qt_headers/QtWidgets || ! -d $qt_headers/QtPrintSupport ]]; then
    echo "check-layers: Qt's headers not found (set QT_HEADERS)" >&2
    exit 1
fi
widget_headers=$(mktemp)
trap 'rm -f "$widget_headers"' EXIT
{
    ls "$qt_headers/QtWidgets" "$qt_headers/QtPrintSupport" | grep -v -e '^$' -e ':$' |
        sed 's/.*/<&>/'
    printf '%s\n' '<QtWidgets' '<QtPrintSupport'
} > "$widget_headers"

includes() { grep -rHnE '^[[:space:]]*#[[:space:]]*include' "$@" || true; }

# What each core library may include of the core, as its CMakeLists links it.
declare -A links=(
    [reader]="reader" [app]="app reader" [search]="search app reader"
    [notes]="notes app reader" [output]="output" [options]="options app"
    [feast]="feast app reader"
)
core_arrows() {
    local dir layer
    for dir in "${core[@]}"; do
        layer=${dir#src/}
        includes "$dir" | grep -E '"(reader|app|search|notes|output|options|feast)/' |
            grep -v -E "\"($(tr ' ' '|' <<< "${links[$layer]}"))/" |
            sed "s/\$/   ($layer includes a core library it does not build on)/" || true
    done
}

broken=$(
    includes "${core[@]}" | grep -F -f "$widget_headers" | sed 's/$/   (a widget header in the core)/'
    includes "${core[@]}" | grep -E '"(widgets|forms)/' | sed 's/$/   (a window layer in the core)/'
    includes "${core[@]}" | grep -E '"platform/' | grep -v -e '"platform/platform\.h"' -e '"platform/filesystem\.h"' |
        sed 's/$/   (the core takes only platform\/platform.h and filesystem.h of the platform)/'
    core_arrows
    includes src/platform | grep -E '"[a-z]+/' | grep -v '"platform/' |
        sed 's/$/   (the platform includes a layer above it)/'
    includes src/widgets | grep -E '"forms/' | sed 's/$/   (the widget toolkit includes a window)/'
    true # grep finds nothing where the rules are kept
)
if [[ -n $broken ]]; then
    echo "check-layers: includes against the layers:" >&2
    echo "$broken" >&2
    exit 1
fi
echo "check-layers: the includes keep to the layers"
