#!/bin/sh
# Packs the example installer (examples/installer) into a copy of the engine
# built in build/, installs it without a user interface into a scratch
# folder with the replies its two questions need, lists what it left there
# and runs the uninstaller it left: one line a step. The registry values it
# writes go to a registry file in the scratch folder, which is removed at
# the end. A step that fails shows the output of its program and stops.
set -u
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QV_WIN32_REGISTRY="$scratch/registry"

# Runs one step quietly; on failure shows what it wrote and stops.
step() {
    status=0
    "$@" > "$scratch/step-output" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$scratch/step-output"
        echo "try-installer: failed with exit status $status: $*"
        exit 1
    fi
}

example=examples/installer
step tools/pack-project.py --engine build/bin/kestrovian --main $example/installer.kes \
    --aux $example/answer-dialog.kes --aux $example/ask-dialog.kes \
    --startup $example/startup.txt --payload $example/payload --uninstaller uninstall \
    --output "$scratch/setup"
echo "packed $example into a scratch folder's setup"
cd "$scratch"
printf 'demo\nInstall\n' > install-replies
printf 'Remove\n' > uninstall-replies
step env QV_HEADLESS_REPLIES=install-replies ./setup -u install
echo "installed the demo into the scratch folder's demo (exit status 0)"
echo "left in demo: $(cd demo && find . -mindepth 1 | LC_ALL=C sort | sed 's|^\./||' | paste -sd ',' - | sed 's/,/, /g')"
step env QV_HEADLESS_REPLIES=uninstall-replies demo/uninstall -u uninstall
if [ -e demo ]; then left="demo is still there"; else left="demo is gone"; fi
echo "uninstalled with the uninstaller it left (exit status 0): $left"
