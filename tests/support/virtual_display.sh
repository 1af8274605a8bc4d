# Sourced by the tests that draw through the real window: a virtual display with Mesa's software
# renderer and no sound device. Gives `run COMMAND...` (the command on its own virtual display)
# and a temporary folder in $tmp that goes away on exit.
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing (scripts/setup.sh --test installs it)" >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
# Mesa and the desktop bus keep a few allocations to the end; the game's own code is
# leak-checked by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
