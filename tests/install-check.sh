#!/bin/sh
# Installs the build into a temporary prefix and checks that it is laid out as a Linux desktop
# program expects, and that the installed command line runs and reads an installed sample.
#   install-check.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
prefix=$(mktemp -d "$2/install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tabulynx bin/tabulynx-cli share/tabulynx/drag.ico share/tabulynx/HAND-M.CUR \
            share/applications/tabulynx.desktop share/icons/hicolor/scalable/apps/tabulynx.svg \
            share/icons/hicolor/256x256/apps/tabulynx.png; do
    [ -f "$prefix/$file" ] || { echo "missing: $file"; exit 1; }
done
for program in tabulynx tabulynx-cli; do
    [ -x "$prefix/bin/$program" ] || { echo "not executable: $program"; exit 1; }
done
samples=$(find "$prefix/share/tabulynx/Samples" -name '*.ods' | wc -l)
[ "$samples" -ge 5 ] || { echo "only $samples samples installed"; exit 1; }
grep -qx 'Exec=tabulynx' "$prefix/share/applications/tabulynx.desktop"
grep -qx 'Icon=tabulynx' "$prefix/share/applications/tabulynx.desktop"

# The installed program finds the office's libraries on its own, and reads a sample.
out=$("$prefix/bin/tabulynx-cli" --engine office cells "$prefix/share/tabulynx/Samples/Poem.ods")
echo "$out" | grep -q '"text": "   Enlightening misery."' || { echo "unexpected output: $out"; exit 1; }
echo "installed and ran from $prefix"
