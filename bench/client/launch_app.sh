# Sourced by the bench scripts here: `launch_app APP` starts a virtual X display (1280x800) and the
# desktop app on it with a fresh settings folder, and sets work (a temporary folder, removed on
# exit with the app and the display), display and app_pid. KEEP=FILE keeps the app's output;
# APP_ARGS are handed to the app (for example --server-port 0).
launch_app() {
    work=$(mktemp -d)
    display=:$((200 + RANDOM % 500))
    trap 'launch_app_cleanup' EXIT
    mkdir -p "$work/config/cribbage"
    printf 'cribbage settings 1\nusername\tBench\nend\n' > "$work/config/cribbage/settings.txt"
    Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
    x_pid=$!
    sleep 1
    HOME=$work XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy DISPLAY=$display "$1" ${APP_ARGS:-} >"$work/app.out" 2>&1 &
    app_pid=$!
    sleep 3
}

launch_app_cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
    [ -n "${KEEP:-}" ] && cp "$work/app.out" "$KEEP" || true
    rm -rf "$work"
}
