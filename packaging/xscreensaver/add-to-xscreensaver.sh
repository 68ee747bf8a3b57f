#!/bin/sh
# add-to-xscreensaver.sh: adds Cragfield to the current user's xscreensaver list, leaving the
# rest of ~/.xscreensaver as it was. xscreensaver runs only what that list (merged with the
# system's) names; its settings dialog then shows Cragfield among the display modes.
set -eu
file="${HOME:?}/.xscreensaver"
line='  GL: cragfield --root \n\'
if [ -f "$file" ] && grep -q 'cragfield --root' "$file"; then
  echo "Cragfield is already in $file"
  exit 0
fi
if [ -f "$file" ] && grep -q '^programs:' "$file"; then
  # The entry goes first in the existing list: the lines after it are untouched.
  tmp="$file.cragfield-$$"
  # Through the environment: awk -v would read the entry's backslashes as escapes.
  ENTRY="$line" awk '{ print } /^programs:/ && !done { print ENVIRON["ENTRY"]; done = 1 }' \
    "$file" >"$tmp"
  cat "$tmp" >"$file"
  rm -f "$tmp"
else
  # No list of the user's own yet: one with this entry joins the system's list.
  printf 'programs:\t\\\n%s\n\n' "$line" >>"$file"
fi
echo "Added Cragfield to $file; pick it in xscreensaver-settings"
