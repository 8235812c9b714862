# End-to-end test library (sourced by tests/e2e/run.sh): one Wine prefix and
# virtual display for the whole suite, the UI Automation stand-in registered in
# that prefix, the target window, real keys from xdotool, read-back of the
# target's edits, and start/stop of the program under test.
#
# Variables (environment, all optional):
#   E2E_PROGRAM     program under test (default build/windows/bin/quillmar-revuzeverar.exe)
#   E2E_BIN         folder with the test helpers (default: the program's folder)
#   E2E_CLI         native quillmar-cli (default build/native/bin, else build/native-debug/bin)
#   E2E_ARTIFACTS   screenshots and logs (default build/e2e-artifacts)
#   E2E_KEY_DELAY   milliseconds between typed keys (default 30)
#   E2E_TIMEOUT     seconds to wait for a state before failing (default 5)

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
E2E_PROGRAM="${E2E_PROGRAM:-$E2E_ROOT/build/windows/bin/quillmar-revuzeverar.exe}"
E2E_BIN="${E2E_BIN:-$E2E_ROOT/build/windows/bin}"
E2E_ARTIFACTS="${E2E_ARTIFACTS:-$E2E_ROOT/build/e2e-artifacts}"
E2E_KEY_DELAY="${E2E_KEY_DELAY:-30}"
E2E_TIMEOUT="${E2E_TIMEOUT:-5}"
if [ -z "${E2E_CLI:-}" ]; then
  E2E_CLI="$E2E_ROOT/build/native/bin/quillmar-cli"
  [ -x "$E2E_CLI" ] || E2E_CLI="$E2E_ROOT/build/native-debug/bin/quillmar-cli"
fi
# Wine turns arguments into UTF-16 with the locale's charset; titles are UTF-8.
export LC_ALL=C.UTF-8

E2E_PASSED=0
E2E_FAILED=0
E2E_SKIPPED=0
E2E_FAILED_NAMES=()
E2E_OWN_ENV=0
E2E_TARGET_PID=""
E2E_TARGET_WID=""
E2E_PROGRAM_PID=""

e2e_note() { printf '    %s\n' "$*"; }
e2e_error() { printf '    FAIL: %s\n' "$*" >&2; }

# ---------- environment ----------

# Reuses the Wine environment of scripts/test.sh when one is up, else makes a
# throw-away one that e2e_env_down removes.
e2e_env_up() {
  mkdir -p "$E2E_ARTIFACTS"
  rm -f "$E2E_ARTIFACTS"/*.png "$E2E_ARTIFACTS"/*.txt "$E2E_ARTIFACTS"/*.log 2>/dev/null
  # shellcheck source=../../scripts/wine-env.sh
  . "$E2E_ROOT/scripts/wine-env.sh"
  if [ -n "${WINEPREFIX:-}" ] && [ -f "${QUILLMAR_WINE_ROOT:-/nonexistent}/ready" ] &&
    xdpyinfo >/dev/null 2>&1; then
    e2e_note "using the Wine environment in $QUILLMAR_WINE_ROOT (display $DISPLAY)"
  else
    wine_env_up >/dev/null 2>&1 || return 1
    E2E_OWN_ENV=1
    e2e_note "new Wine environment in $QUILLMAR_WINE_ROOT (display $DISPLAY)"
  fi
  E2E_UIA_LOG="$QUILLMAR_WINE_ROOT/uia.log"
  : >"$E2E_UIA_LOG"
  export QUILLMAR_E2E_UIA_LOG
  QUILLMAR_E2E_UIA_LOG="$(winepath -w "$E2E_UIA_LOG")"
  e2e_register_standin
}

e2e_env_down() {
  e2e_program_stop
  e2e_target_stop
  [ -f "${E2E_UIA_LOG:-}" ] && cp "$E2E_UIA_LOG" "$E2E_ARTIFACTS/uia.log"
  if [ "$E2E_OWN_ENV" = 1 ]; then wine_env_down; fi
}

# The stand-in answers CoCreateInstance(CLSID_CUIAutomation) in this prefix only.
e2e_register_standin() {
  # shellcheck source=../../wine_support/wine-uia.sh
  . "$E2E_ROOT/wine_support/wine-uia.sh"
  wine_uia_register "$E2E_BIN/quillmar-wine-uia.dll"
}

# e2e_ctl COMMAND...: runs the helper, its output streamed as it comes (some
# commands print "ready" and go on). Now and then a Wine process loses its
# wineserver connection ("wine client error: ... Connection reset by peer")
# and exits 1: that run is noted in the artifacts and made again, so that
# only the helper's own answer can fail a check.
e2e_ctl() {
  local err rc try
  err="$(mktemp)"
  for try in 1 2 3; do
    wine "$E2E_BIN/quillmar-e2e-ctl.exe" "$@" 2>"$err"
    rc=$?
    grep -q '^wine client error' "$err" || break
    printf '%s e2e_ctl %s: %s\n' "$(date +%T)" "$*" "$(head -c 200 "$err")" \
      >>"$E2E_ARTIFACTS/wine-client-errors.txt"
  done
  rm -f "$err"
  return "$rc"
}

# e2e_ctl_fails COMMAND...: the helper answered no (a window gone, say).
e2e_ctl_fails() { ! e2e_ctl "$@" >/dev/null; }

# e2e_clip_text: the clipboard's text. A read that fails (the clipboard held
# open by another process) is tried again, so that only a text that was read
# can fail a check; prints nothing and fails when no read succeeds in time.
e2e_clip_text() {
  local text
  _clip_read() { text="$(e2e_ctl clip-text)"; }
  e2e_wait_until "$E2E_TIMEOUT" _clip_read && printf '%s' "$text"
}

# e2e_wait_until SECONDS COMMAND...: polls COMMAND every 50 ms until it succeeds.
e2e_wait_until() {
  local limit=$(($(date +%s%N) + ${1%.*} * 1000000000))
  shift
  while true; do
    "$@" && return 0
    [ "$(date +%s%N)" -ge "$limit" ] && return 1
    sleep 0.05
  done
}

e2e_shot() { import -window root "$E2E_ARTIFACTS/$1.png" 2>/dev/null; }

# ---------- the target window ----------

e2e_target_find() {
  E2E_TARGET_WID="$(xdotool search --name '^Quillmar E2E Target$' 2>/dev/null | head -1)"
  [ -n "$E2E_TARGET_WID" ]
}

e2e_target_start() {
  e2e_target_stop
  E2E_PROBE_FILE="$QUILLMAR_WINE_ROOT/probe.txt"
  wine "$E2E_BIN/quillmar-e2e-target.exe" --probe-file "$(winepath -w "$E2E_PROBE_FILE")" \
    >/dev/null 2>&1 &
  E2E_TARGET_PID=$!
  e2e_wait_until 20 e2e_target_find || { e2e_error "target window did not appear"; return 1; }
}

e2e_target_stop() {
  [ -n "$E2E_TARGET_PID" ] || return 0
  kill "$E2E_TARGET_PID" 2>/dev/null
  wait "$E2E_TARGET_PID" 2>/dev/null
  E2E_TARGET_PID=""
}

e2e_target_alive() { [ -n "$E2E_TARGET_PID" ] && kill -0 "$E2E_TARGET_PID" 2>/dev/null; }

e2e_edit_id() {
  case "$1" in
    normal) echo 101 ;; password) echo 102 ;; address) echo 103 ;; memo) echo 104 ;;
    cell) echo 105 ;; grid) echo 106 ;; gridedit) echo 107 ;;
    hosted) echo 108 ;;
  esac
}
e2e_edit_class() {
  case "$1" in cell | gridedit) echo QuillmarE2ECellEdit ;; grid) echo QuillmarE2EGrid ;; *) echo Edit ;; esac
}

# X focus on the target (keys reach Wine only then), foreground and focus in
# EDIT. Tried again while it does not hold: a window closing in another
# process can hand the activation to its owner after our request.
e2e_focus_edit() {
  local want="QuillmarE2ETarget|Quillmar E2E Target|focus=$(e2e_edit_class "$1")#$(e2e_edit_id "$1")" i
  for i in 1 2 3 4 5; do
    # Raised too: without a window manager nothing else lifts it above the
    # program's main window, and clicks go to the X window under the pointer.
    xdotool windowraise "$E2E_TARGET_WID" windowfocus --sync "$E2E_TARGET_WID" 2>/dev/null
    e2e_ctl focus "$1" >/dev/null
    e2e_wait_until 1 e2e_foreground_is "$want" && return 0
  done
  e2e_error "focus not in the $1 edit: $(e2e_ctl foreground)"
  return 1
}
e2e_foreground_is() { [ "$(e2e_ctl foreground)" = "$1" ]; }

e2e_clear() { e2e_ctl clear "$1" >/dev/null; }
e2e_text() { e2e_ctl get "$1"; }

# Real keys. e2e_type TEXT types characters; e2e_keys KEY... presses X keysyms
# ("a", "A", "space", "BackSpace", "ctrl+alt+0").
e2e_type() { xdotool type --delay "$E2E_KEY_DELAY" -- "$1"; }
e2e_keys() { xdotool key --delay "$E2E_KEY_DELAY" -- "$@"; }

# e2e_expect_text EDIT EXPECTED: waits until the edit holds exactly EXPECTED.
e2e_expect_text() {
  local edit="$1" want="$2" got
  _e2e_text_is() { got="$(e2e_text "$edit"; printf x)"; got="${got%x}"; [ "$got" = "$want" ]; }
  if e2e_wait_until "$E2E_TIMEOUT" _e2e_text_is; then return 0; fi
  e2e_error "$edit edit: expected [$want] got [$got]"
  return 1
}

# e2e_expect_text_stays EDIT EXPECTED SECONDS: for checks that nothing happens.
e2e_expect_text_stays() {
  local got
  sleep "$3"
  got="$(e2e_text "$1"; printf x)"
  got="${got%x}"
  [ "$got" = "$2" ] && return 0
  e2e_error "$1 edit: expected [$2] got [$got]"
  return 1
}

# ---------- cases ----------

# e2e_case NAME FUNCTION: runs one case in this shell, counts it, screenshots
# a failure. A case returns 0 (ok), 77 (skipped) or anything else (failed).
e2e_case() {
  local log="$QUILLMAR_WINE_ROOT/case.log" rc
  printf '  %-36s ' "$1"
  "$2" >"$log" 2>&1
  rc=$?
  case "$rc" in
    0) echo ok; E2E_PASSED=$((E2E_PASSED + 1)) ;;
    77) echo SKIP; E2E_SKIPPED=$((E2E_SKIPPED + 1)) ;;
    *)
      echo FAILED
      E2E_FAILED=$((E2E_FAILED + 1))
      E2E_FAILED_NAMES+=("$1")
      e2e_shot "failed-$1"
      ;;
  esac
  cat "$log"
  return 0
}

e2e_summary() {
  echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed, $E2E_SKIPPED skipped (artifacts in $E2E_ARTIFACTS)"
  [ "$E2E_FAILED" = 0 ] || { echo "e2e: failed: ${E2E_FAILED_NAMES[*]}"; return 1; }
}

# ---------- the program under test ----------

e2e_program_present() { [ -f "$E2E_PROGRAM" ]; }

e2e_data_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/QuillmarRevuzeverarBeta"; }

# e2e_write_settings VNI MODERN RESTORE: settings.ini (UTF-16LE with BOM) before a start.
e2e_write_settings() {
  local dir
  dir="$(e2e_data_dir)"
  mkdir -p "$dir"
  {
    printf '\xff\xfe'
    printf '[Keyboard]\r\nVNI=%s\r\nModern=%s\r\nRestore=%s\r\n' "$1" "$2" "$3" |
      iconv -f UTF-8 -t UTF-16LE
    # Not a first start: no welcome balloon, and --background stays hidden.
    printf '[Welcome]\r\nShown=1\r\n' | iconv -f UTF-8 -t UTF-16LE
  } >"$dir/settings.ini"
}

# e2e_write_library FILE: installs FILE as library.json before a start.
e2e_write_library() {
  mkdir -p "$(e2e_data_dir)"
  cp "$1" "$(e2e_data_dir)/library.json"
}

e2e_reset_data() { rm -rf "$(e2e_data_dir)"; }

e2e_program_window_exists() { e2e_ctl pid-of QuillmarRevuzeverarWindows >/dev/null; }

# The program polls UI Automation from its inspection thread; its first
# answer in the stand-in's log shows that thread runs.
e2e_program_polls() { grep -q "exe=$(basename "$E2E_PROGRAM") " "$E2E_UIA_LOG"; }

# e2e_program_start [ARG...]: starts the program and waits until it runs.
e2e_program_start() {
  e2e_program_stop
  : >"$E2E_UIA_LOG"
  local try
  for try in 1 2; do
    wine "$E2E_PROGRAM" "$@" >"$QUILLMAR_WINE_ROOT/program.out" 2>&1 &
    E2E_PROGRAM_PID=$!
    e2e_wait_until 20 e2e_program_started && break
    # A start cut off from the wineserver (see e2e_ctl) is made again.
    grep -q '^wine client error' "$QUILLMAR_WINE_ROOT/program.out" || break
    cat "$QUILLMAR_WINE_ROOT/program.out" >>"$E2E_ARTIFACTS/wine-client-errors.txt"
    e2e_program_stop
  done
  e2e_program_window_exists || {
    e2e_error "no main window (class QuillmarRevuzeverarWindows)"
    return 1
  }
  e2e_wait_until 20 e2e_program_polls || {
    e2e_error "the program never asked UI Automation for the focused element"
    return 1
  }
}

# Its window is up, or the process has ended.
e2e_program_started() { e2e_program_window_exists || ! e2e_program_alive; }

e2e_program_alive() { [ -n "$E2E_PROGRAM_PID" ] && kill -0 "$E2E_PROGRAM_PID" 2>/dev/null; }

e2e_program_stop() {
  [ -n "$E2E_PROGRAM_PID" ] || return 0
  kill "$E2E_PROGRAM_PID" 2>/dev/null
  wait "$E2E_PROGRAM_PID" 2>/dev/null
  E2E_PROGRAM_PID=""
  e2e_wait_until 10 e2e_ctl_fails pid-of QuillmarRevuzeverarWindows
}

# e2e_wait_composing EDIT [VNI]: the program composes in EDIT once a probe word
# comes out composed ("aa" or "a6" gives "â"). Until the inspection thread has
# confirmed the field, keys pass unchanged, so the probe is retried.
e2e_wait_composing() {
  local edit="$1" probe="aa " i got
  [ "${2:-0}" = 1 ] && probe="a6 "
  for i in $(seq 25); do
    # Again each time: a window closing in another process may take the focus.
    e2e_focus_edit "$edit" || return 1
    e2e_clear "$edit"
    e2e_type "$probe"
    if e2e_wait_until 1 _e2e_probe_done "$edit"; then
      [ "$(e2e_text "$edit")" = "â " ] && { e2e_clear "$edit"; return 0; }
    fi
    sleep 0.2
  done
  e2e_error "the program does not compose in the $edit edit (last: [$(e2e_text "$edit")])"
  return 1
}
_e2e_probe_done() { [ "$(e2e_text "$1" | wc -c)" -ge 3 ]; }

# ---------- key streams ----------

# Keysym of one stream character: letters, digits, space, U+0008 (Backspace)
# and the punctuation the streams use.
e2e_keysym() {
  case "$1" in
    [a-zA-Z0-9]) printf '%s' "$1" ;;
    ' ') printf space ;;
    $'\b') printf BackSpace ;;
    .) printf period ;;
    ,) printf comma ;;
    ';') printf semicolon ;;
    '!') printf exclam ;;
    '?') printf question ;;
    -) printf minus ;;
    "'") printf apostrophe ;;
    *) return 1 ;;
  esac
}

# e2e_type_stream STREAM: presses the keys of STREAM (U+0008 = Backspace).
e2e_type_stream() {
  local s="$1" i syms=()
  for ((i = 0; i < ${#s}; i++)); do syms+=("$(e2e_keysym "${s:i:1}")"); done
  xdotool key --delay "$E2E_KEY_DELAY" -- "${syms[@]}"
}

# e2e_random_stream: a random key stream of 4..24 keys, weighted towards the
# Telex modifier letters, then other letters, spaces, Backspace, punctuation.
# Uses $RANDOM: seed it with RANDOM=N for a reproducible run.
e2e_random_stream() {
  local n=$((4 + RANDOM % 21)) i r s=""
  local mods="sfrxjwaeoddz" letters="abcdeghiklmnopqtuvyAEOVTN" punct=".,;!?-'"
  for ((i = 0; i < n; i++)); do
    r=$((RANDOM % 100))
    if ((r < 40)); then
      s+="${mods:RANDOM % ${#mods}:1}"
    elif ((r < 72)); then
      s+="${letters:RANDOM % ${#letters}:1}"
    elif ((r < 84)); then
      s+=" "
    elif ((r < 93)); then
      s+=$'\b'
    else
      s+="${punct:RANDOM % ${#punct}:1}"
    fi
  done
  printf '%s' "$s"
}

# What an edit shows after STREAM with nothing between the keys and the edit.
e2e_raw_result() {
  local s="$1" i c out=""
  for ((i = 0; i < ${#s}; i++)); do
    c="${s:i:1}"
    if [ "$c" = $'\b' ]; then out="${out%?}"; else out+="$c"; fi
  done
  printf '%s' "$out"
}

# ---------- timing ----------

# e2e_latency_report FILE NAME: from a probe dump, the time from each physical
# key-down to the last text change before the next key, in microseconds.
# Prints "NAME: keys N median M p90 P max X (microseconds)".
e2e_latency_report() {
  sort -n -k2,2 "$1" | awk '
    $1 == "k" { if (have && last >= 0) print last; have = 1; t = $2; last = -1; next }
    $1 == "c" && have { last = $2 - t }
    END { if (have && last >= 0) print last }' | sort -n | awk -v name="$2" '
    { v[++n] = $1 }
    END {
      if (n == 0) { print name ": no key produced a text change"; exit 1 }
      p = int(n * 0.9); if (p < 1) p = 1
      printf "%s: keys %d median %d p90 %d max %d (microseconds)\n", name, n, v[int((n + 1) / 2)], v[p], v[n]
    }'
}
