#!/usr/bin/env bash
# Screenshots through the real window and renderer on a virtual display, checked region by
# region: the run scene as the game starts it, the renderer's widget pages at the canvas's own
# aspect and in a wider and a taller window (the scene around the canvas), the marks of the game's menus, and pointer input
# through the window's events.
#   screenshot_test.sh COLUMNHOP RENDER_GALLERY RENDER_PNG_CHECK
set -euo pipefail
columnhop=$1
gallery=$2
check=$3
source "$(dirname "$0")/../support/virtual_display.sh"

status=0
run "$columnhop" --scene 1 --seed 7 --frames 30 --screenshot "$tmp/run.png" --store "$tmp/store.db"
"$check" run "$tmp/run.png" || status=1
run "$gallery" "$tmp/ui.png" ui --size 540x960
"$check" ui "$tmp/ui.png" || status=1
run "$gallery" "$tmp/wide.png" ui --size 800x960 --quality 5 --msaa 4
"$check" letterbox "$tmp/wide.png" || status=1
run "$gallery" "$tmp/tall.png" ui --size 540x1170
"$check" tall "$tmp/tall.png" || status=1
run "$gallery" "$tmp/widgets.png" widgets --quality 1 --msaa 2
# The bloom, beside the same page without it.
run "$gallery" "$tmp/ui-low.png" ui --size 540x960 --quality 1
run "$gallery" "$tmp/ui-ultra.png" ui --size 540x960 --quality 5
"$check" bloom "$tmp/ui-low.png" "$tmp/ui-ultra.png" || status=1
"$check" widgets "$tmp/widgets.png" || status=1
# The game's own scenes: the equipped item, the chosen flag and sky marked, and the crystal.
for page in marks-market marks-flags marks-settings; do
    run "$gallery" "$tmp/$page.png" "$page"
    "$check" "$page" "$tmp/$page.png" || status=1
done
# A click and a finger tap through the window's event queue reach their buttons.
run "$gallery" "$tmp/input.png" input --size 800x960 || status=1
# Without a display: one line pointing at --headless, and a failing exit.
set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$columnhop" --scene 1 --frames 1 \
    --store "$tmp/nodisplay.db" 2>&1 >/dev/null)
code=$?
set -e
if [ $code -eq 0 ] || ! grep -q -- "--headless" <<<"$message"; then
    echo "FAILED: without a display the game must say so and exit non-zero (exit $code: $message)"
    status=1
fi
if [ $status -ne 0 ] && [ -n "${KEEP_SCREENSHOTS:-}" ]; then
    cp "$tmp"/*.png "$KEEP_SCREENSHOTS"/
fi
exit $status
