#!/usr/bin/env bash
# Checks one built VST3 bundle in Ardour: scan, play and save in one process, reload in a second.
#   run-session-check.sh KIND BUNDLE SCRATCH_DIR
# Exits 77 (skipped) when Ardour's Lua session host is not installed.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 KIND BUNDLE SCRATCH_DIR" >&2
    exit 2
fi
kind=$1
bundle=$2
scratch=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ardour_libs=/usr/lib/ardour7
scanner="$ardour_libs/ardour-vst3-scanner"
ardour_timeout=120
session="$scratch/check"

if ! command -v ardour7-lua >/dev/null; then
    echo "ardour7-lua is not installed: skipping (apt-get install --no-install-recommends ardour)"
    exit 77
fi
if [ ! -x "$scanner" ]; then
    echo "FAIL $kind scan: $scanner is missing although ardour7-lua is installed"
    exit 1
fi
if [ ! -d "$bundle" ]; then
    echo "FAIL $kind bundle: $bundle was not built"
    exit 1
fi

# Ardour keeps its configuration and plug-in cache under HOME: one of its own per test.
rm -rf "$scratch"
mkdir -p "$scratch/home/.vst3"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"

# A headless session reads only the scanner's cache, keyed by the path scanned.
linked="$HOME/.vst3/$(basename "$bundle")"
ln -s "$bundle" "$linked"
echo "== $kind: ardour-vst3-scanner $linked"
if ! LD_LIBRARY_PATH="$ardour_libs" "$scanner" -f "$linked"; then
    echo "FAIL $kind scan: ardour-vst3-scanner could not index $bundle"
    exit 1
fi

run_ardour() {
    local step=$1
    echo "== $kind: ardour7-lua $step"
    timeout --kill-after=10 "$ardour_timeout" \
        ardour7-lua "$here/session-check.lua" "$step" "$kind" "$here/expectations.lua" "$session"
    local status=$?
    if [ $status -eq 124 ]; then
        echo "FAIL $kind $step: Ardour did not finish within $ardour_timeout s"
    elif [ $status -ne 0 ]; then
        echo "FAIL $kind $step: Ardour exited with status $status"
    fi
    return $status
}

# Ardour also restores parameter values from copies of its own in the session file. Drop them, as a
# host that keeps only the plug-in's state would, so the values can come back through that state alone.
drop_ardour_copies() {
    local file="$session/$(basename "$session").ardour"
    [ -f "$file" ] || return 1
    local lines_before
    lines_before=$(wc -l < "$file")
    sed -i -e '/^ *<Port id="[0-9]*" value="[^"]*"\/>$/d' \
        -e '/^ *<Controllable name=".*" parameter="[0-9]*"\/>$/d' "$file"
    [ "$(wc -l < "$file")" -lt "$lines_before" ]
}

# Under a loaded full test run a fresh Ardour process now and then finds no plug-in in the scanner's
# cache and gives up within a second; a plug-in that is really missing fails the second try as well.
play_once() {
    run_ardour play 2>&1 | tee "$scratch/play.log"
    return "${PIPESTATUS[0]}"
}

status=0
if ! play_once; then
    if grep -q "^FAIL $kind found:" "$scratch/play.log"; then
        echo "== $kind: not found on the first try; scanning and playing once more"
        rm -rf "$session"
        LD_LIBRARY_PATH="$ardour_libs" "$scanner" -f "$linked" > /dev/null
        play_once || status=1
    else
        status=1
    fi
fi
if ! drop_ardour_copies; then
    # A failed play step has said why already.
    [ $status -ne 0 ] || echo "FAIL $kind saved session: no parameter values of Ardour's own in $session"
    exit 1
fi
run_ardour reload || status=1
exit $status
