#!/usr/bin/env bash
# The installation as a distribution's package makes it (into a staging folder): the program, its desktop entry
# and icons where a desktop looks for them, and beside the entry the AppStream metadata that software centres
# list the application by. Both files pass their validators, which read nothing from the network.
set -euo pipefail
build="$1"
id="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch" cmake --install "$build" --prefix /usr >/dev/null
share="$scratch/usr/share"
entry="$share/applications/$id.desktop"
metadata="$share/metainfo/$id.metainfo.xml"
for file in "$scratch/usr/bin/orv-voridez" "$entry" "$metadata" "$share/icons/hicolor/scalable/apps/$id.svg" \
    "$share/icons/hicolor/256x256/apps/$id.png"; do
    [[ -f $file ]] || { echo "not installed: ${file#"$scratch"}" >&2; exit 1; }
done

desktop-file-validate "$entry"
appstreamcli validate --no-net --strict "$metadata"

# The metadata names the entry it belongs to, and the entry the program installed.
grep -q "<id>$id</id>" "$metadata" || { echo "the metadata's id is not $id" >&2; exit 1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metadata" ||
    { echo "the metadata does not launch $id.desktop" >&2; exit 1; }
exec_line="$(grep '^Exec=' "$entry")"
[[ -x $scratch/usr/bin/${exec_line#Exec=} ]] || { echo "the entry starts no installed program" >&2; exit 1; }
echo "installed and valid: $id"
