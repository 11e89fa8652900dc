#!/bin/sh
# Run in a mount namespace of its own (unshare -m): the issue copy goes onto a tiny tmpfs;
# a first run writes the settings and a note, the disk is then filled, and a second run
# changes both. What the disk holds afterwards is copied out for the test to compare.
#   fulldisk.sh READER SCRIPTS ISSUE WORK
# Exit 77 when no file system can be mounted here.
set -u
reader=$1 scripts=$2 issue=$3 work=$4
disk="$work/disk"
mkdir -p "$disk" "$work/before" "$work/after"
mount -t tmpfs -o size=2m tmpfs "$disk" 2>"$work/mount.txt" || exit 77
cp -r "$issue"/. "$disk/"
cd "$work"
"$reader" --headless --issue="$disk" --script="$scripts/disk_before.txt" >before.txt 2>&1 || exit 1
cp "$disk"/20.cfg "$disk"/n20* before/
cat /dev/zero >"$disk/filler" 2>/dev/null
"$reader" --headless --issue="$disk" --script="$scripts/disk_full.txt" >full.txt 2>&1
echo $? >full.rc
cp "$disk"/20.cfg "$disk"/n20* after/
ls -a "$disk" >after.list
