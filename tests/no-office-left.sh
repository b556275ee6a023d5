#!/bin/sh
# Runs after every other test: no office started by a test may still be running. Offices that
# tests start keep their private profiles under the given folder, which identifies them.
folder="$1"
left=$(grep -l -a -F "$folder" /proc/[0-9]*/cmdline 2>/dev/null | while read -r f; do
    tr '\0' ' ' < "$f" | grep -q 'soffice' && echo "${f%/cmdline}"
done)
if [ -n "$left" ]; then
    echo "office processes left behind by the tests:" $left
    exit 1
fi
echo "no office process left behind"
