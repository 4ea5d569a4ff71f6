#!/bin/sh
# Lists everything under the folder $1 but the path $2 below it and the
# registry file, sorted, one line each: "link PATH -> TARGET", "folder PATH",
# or a file's MD5 digest and path. Two lists of one folder are equal when
# nothing in it changed.
cd "$1" || exit 1
find . -path "./$2" -prune -o -path ./registry -prune -o -print | LC_ALL=C sort |
while IFS= read -r path; do
    if [ -L "$path" ]; then
        echo "link $path -> $(readlink "$path")"
    elif [ -d "$path" ]; then
        echo "folder $path"
    else
        md5sum "$path"
    fi
done
