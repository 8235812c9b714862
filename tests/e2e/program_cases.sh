# Cases of the program under test (quillmar-revuzeverar.exe), typed for real
# into the target window. Sourced by run.sh. Each configuration (settings.ini,
# library.json, command line) starts the program once; cases of the same
# configuration share that run.
#
# What the program must offer to be testable here: main window class
# "QuillmarRevuzeverarWindows"; the data folder under %LOCALAPPDATA%; the tray
# icon as the first icon of Wine's tray window; the fill-in dialog titled
# "Điền thông tin mẫu" then "Xem trước" with the buttons "Tiếp tục", "Dán" and
# "Hủy"; the exit question titled "Thoát Quillmar".

E2E_CONFIG=""
E2E_DIFF_STREAMS="${E2E_DIFF_STREAMS:-300}"
E2E_LATENCY_KEYS="${E2E_LATENCY_KEYS:-300}"
readonly QR_ACCOUNT='0011001932418'

# Library of the template cases; the picture is made at run time.
prog_library_json() {
  local png
  png="$(convert -size 40x30 xc:'#1f6feb' png:- | base64 -w0)"
  cat <<EOF
{
  "version": 1,
  "snippets": [
    {"id": "11111111-1111-4111-8111-111111111111", "title": "Chao", "trigger": ";chao",
     "text": "Xin chào quý khách"},
    {"id": "22222222-2222-4222-8222-222222222222", "title": "Mot", "hotkeySlot": 1,
     "text": "Mẫu số một"},
    {"id": "33333333-3333-4333-8333-333333333333", "title": "Ten", "trigger": ";ten",
     "text": "Chào {ten_khach}!"},
    {"id": "44444444-4444-4444-8444-444444444444", "title": "Anh", "trigger": ";anh",
     "text": "Ảnh sản phẩm", "imageFilename": "44444444-4444-4444-8444-444444444444.png"},
    {"id": "55555555-5555-4555-8555-555555555555", "title": "QR", "trigger": ";qr",
     "text": "", "dynamicQR": true},
    {"id": "66666666-6666-4666-8666-666666666666", "title": "Báo giá", "trigger": ";baogia",
     "text": "Gửi anh bảng giá hôm nay"},
    {"id": "77777777-7777-4777-8777-777777777777", "title": "Lưu số", "trigger": ";luuso",
     "text": "Em đã lưu số {clipboard} ạ"}
  ],
  "images": ["44444444-4444-4444-8444-444444444444", {"fileExtension": "png", "data": "$png"}],
  "qrProfile": {"bankID": "970436", "accountNumber": "$QR_ACCOUNT", "accountName": "NGUYEN VAN A",
                "amount": "", "defaultMemo": "", "randomMemo": true}
}
EOF
}

# One order template: a QR with the customer, the order code and the amount.
prog_order_library_json() {
  cat <<EOF
{"version": 1,
 "snippets": [{"id": "24242424-2424-4242-8242-242424242424", "title": "Đơn", "trigger": ";don",
               "text": "Chào {ten_khach}, đơn {ma_don}: {so_tien}", "dynamicQR": true}],
 "images": [],
 "qrProfile": {"bankID": "VCB", "accountNumber": "$QR_ACCOUNT", "accountName": "NGUYEN VAN A",
               "amount": "", "defaultMemo": "", "randomMemo": true}}
EOF
}

# One template with a text and a 12-megapixel picture (4000 x 3000).
prog_big_picture_json() {
  local id=66666666-6666-4666-8666-666666666666 png
  png="$(convert -size 4000x3000 gradient:red-blue png:- | base64 -w0)"
  cat <<EOF
{"version": 1,
 "snippets": [{"id": "$id", "title": "Big", "trigger": ";big", "text": "Ảnh lớn ",
               "imageFilename": "$id.png"}],
 "images": ["$id", {"fileExtension": "png", "data": "$png"}],
 "qrProfile": {}}
EOF
}

# prog_config NAME: the program runs with that configuration, composing in the
# normal edit of the target.
#   plain     Telex, new tone placement, no library.json
#   library   plain + the template library
#   vni       VNI input       oldtone   old tone placement
#   background  library, started with --background
#   hooktest  plain, with the test build of the program
#   restore   library, with the clipboard put back after each paste
# Closes message boxes captioned "Quillmar" that a failed case left open,
# printing their text.
prog_dismiss_notices() {
  local i
  for i in 1 2 3; do
    e2e_ctl rect-of =Quillmar >/dev/null || return 0
    e2e_ctl texts =Quillmar | grep '^Static|' | sed 's/^Static|/    notice: /'
    e2e_ctl click =Quillmar OK || return 0
    e2e_wait_until "$E2E_TIMEOUT" e2e_ctl_fails rect-of =Quillmar
  done
}

prog_config() {
  prog_dismiss_notices
  if [ "$E2E_CONFIG" = "$1" ] && e2e_program_alive; then
    e2e_wait_composing normal "$([ "$1" = vni ] && echo 1)"
    return
  fi
  E2E_CONFIG=""
  e2e_program_stop
  e2e_reset_data
  local args=()
  case "$1" in
    plain | library | background | hooktest | restore) e2e_write_settings 0 1 1 ;;
    vni) e2e_write_settings 1 1 1 ;;
    oldtone) e2e_write_settings 0 0 1 ;;
  esac
  if [ "$1" = restore ]; then
    printf '[Clipboard]\r\nRestore=1\r\n' | iconv -f UTF-8 -t UTF-16LE >>"$(e2e_data_dir)/settings.ini"
  fi
  if [ "$1" = library ] || [ "$1" = background ] || [ "$1" = restore ]; then
    prog_library_json >"$QUILLMAR_WINE_ROOT/library.json"
    e2e_write_library "$QUILLMAR_WINE_ROOT/library.json"
  elif [ "$1" = orders ]; then
    e2e_write_settings 0 1 1
    prog_order_library_json >"$QUILLMAR_WINE_ROOT/library.json"
    e2e_write_library "$QUILLMAR_WINE_ROOT/library.json"
  elif [ "$1" = bigpicture ]; then
    e2e_write_settings 0 1 1
    prog_big_picture_json >"$QUILLMAR_WINE_ROOT/library.json"
    e2e_write_library "$QUILLMAR_WINE_ROOT/library.json"
  fi
  [ "$1" = background ] && args=(--background)
  # hooktest: the test build, whose keyboard hook the harness can take away.
  : "${E2E_SHIPPED_PROGRAM:=$E2E_PROGRAM}"
  E2E_PROGRAM="$E2E_SHIPPED_PROGRAM"
  if [ "$1" = hooktest ]; then
    E2E_PROGRAM="$E2E_BIN/quillmar-revuzeverar-hooktest.exe"
    [ -f "$E2E_PROGRAM" ] || { e2e_error "$E2E_PROGRAM is not built"; return 1; }
  fi
  e2e_program_start "${args[@]}" || return 1
  E2E_CONFIG="$1"
  e2e_wait_composing normal "$([ "$1" = vni ] && echo 1)"
}

# prog_oracle STREAM [CLI FLAG...]: what quillmar-cli types for STREAM.
prog_oracle() {
  local s="$1"
  shift
  printf '%s\n' "$s" | "$E2E_CLI" type "$@" | tr -d '\r'
}

# prog_typed EDIT STREAM EXPECTED: clear, type the stream as keys, compare.
prog_typed() {
  e2e_clear "$1"
  e2e_type_stream "$2"
  e2e_expect_text "$1" "$3"
}

# The stand-in's log shows a reading of the program for the element NAME.
prog_program_saw() {
  tail -n 5 "$E2E_UIA_LOG" | grep "exe=$(basename "$E2E_PROGRAM") " | tail -1 | grep -q "name=$1\$"
}

# prog_focus_settled EDIT NAME: focus EDIT and wait until the program has read
# it through UI Automation, so that its decision for EDIT applies to the keys.
prog_focus_settled() {
  e2e_focus_edit "$1" || return 1
  e2e_wait_until "$E2E_TIMEOUT" prog_program_saw "$2" ||
    { e2e_error "the program never read the $1 edit through UI Automation"; return 1; }
  sleep 0.2
}

# ---------- typing ----------

case_telex_words() {
  prog_config plain || return 1
  prog_typed normal 'vieejt ' 'việt ' &&
    prog_typed normal 'tieengs Vieejt zoom office ' 'tiếng Việt zoom office ' &&
    prog_typed normal 'hoaf ddi ' 'hoà đi ' &&
    prog_typed normal 'duwowngf truwowngf ' "$(prog_oracle 'duwowngf truwowngf ')"
}

case_backspace_in_word() {
  prog_config plain || return 1
  local s
  for s in $'vieej\bt ' $'tieengs\b\bs ' $'dd\b\bdda ' $'truwow\bngf '; do
    prog_typed normal "$s" "$(prog_oracle "$s")" || { e2e_error "stream $(printf %q "$s")"; return 1; }
  done
}

case_shift_capslock() {
  prog_config plain || return 1
  e2e_clear normal
  e2e_type 'Vieejt '
  e2e_expect_text normal 'Việt ' || return 1
  e2e_clear normal
  e2e_keys Caps_Lock v i e e j t space Caps_Lock
  e2e_expect_text normal 'VIỆT ' || return 1
  e2e_clear normal
  e2e_keys Caps_Lock shift+v shift+i shift+e shift+e shift+j shift+t space Caps_Lock
  e2e_expect_text normal 'việt ' || return 1
}

# Win+L, Ctrl+Alt+Del, UAC or an elevated window keep a modifier's key-up from
# every hook. Here the program's hook sees Ctrl go down but not up (the key-up
# comes back carrying the program's own marker, which its hook passes
# unrecorded); the system knows Ctrl is up, so typing composes.
case_missed_keyup() {
  prog_config plain || return 1
  local out="$QUILLMAR_WINE_ROOT/hide-keyup.out" pid
  : >"$out"
  wine "$E2E_BIN/quillmar-e2e-ctl.exe" hide-keyup 0xA2 10 >"$out" 2>/dev/null &
  pid=$!
  e2e_wait_until "$E2E_TIMEOUT" grep -q ready "$out" ||
    { e2e_error "hide-keyup never listened"; kill "$pid" 2>/dev/null; return 1; }
  xdotool keydown Control_L
  sleep 0.2
  xdotool keyup Control_L
  wait "$pid" || { e2e_error "the Ctrl key-up was not hidden: $(tr -d '\r' <"$out")"; return 1; }
  prog_typed normal 'vieejt ' 'việt '
}

case_long_word() {
  prog_config plain || return 1
  local s
  s="$(printf 'tieengs%.0s' 1 2 3 4 5 6 7 8 9 10) "  # 70 letters
  prog_typed normal "$s" "$(prog_oracle "$s")"
}

# Another program posts WM_QUIT to every thread of the program: it keeps
# running and typing, in the mode it was in, and its hotkeys still work.
case_forged_quit() {
  prog_config plain || return 1
  local posted
  posted="$(e2e_ctl forge-quit QuillmarRevuzeverarWindows)" || { e2e_error "nothing posted"; return 1; }
  e2e_note "$posted quits posted in Vi mode"
  sleep 1
  e2e_program_alive && e2e_program_window_exists || { e2e_error "the program ended"; return 1; }
  prog_typed normal 'vieejt ' 'việt ' || return 1
  e2e_keys ctrl+alt+0
  prog_typed normal 'vieejt ' 'vieejt ' || return 1
  e2e_ctl forge-quit QuillmarRevuzeverarWindows >/dev/null || { e2e_error "nothing posted"; return 1; }
  sleep 1
  prog_typed normal 'vieejt ' 'vieejt ' || return 1
  e2e_keys ctrl+alt+0
  e2e_wait_composing normal && prog_typed normal 'vieejt ' 'việt '
}

# Windows drops a hook whose callback was too slow without a word; the test
# build drops the keyboard hook on request. The watchdog notices keys that no
# hook saw and installs the hooks again, in the same mode.
case_hook_watchdog() {
  prog_config hooktest || return 1
  e2e_ctl drop-keyboard-hook QuillmarRevuzeverarWindows ||
    { e2e_error "the test switch was not posted"; return 1; }
  sleep 0.5
  # Raw: the hook is gone (this is the input the watchdog must notice).
  prog_typed normal 'aa ' 'aa ' || return 1
  sleep 2
  prog_typed normal 'vieejt ' 'việt ' || return 1
  # Vietnamese mode was kept and the hotkeys were registered again.
  e2e_keys ctrl+alt+0
  prog_typed normal 'vieejt ' 'vieejt ' || return 1
  e2e_keys ctrl+alt+0
  e2e_wait_composing normal
}

case_vni() {
  prog_config vni || return 1
  prog_typed normal 'vie65t ' 'việt ' &&
    prog_typed normal 'hoa2 d9i ' 'hoà đi ' &&
    prog_typed normal 'Tie61ng Vie65t ' "$(prog_oracle 'Tie61ng Vie65t ' --vni)"
}

case_old_tone() {
  prog_config oldtone || return 1
  prog_typed normal 'hoaf ' 'hòa ' &&
    prog_typed normal 'thuyr khoer ' "$(prog_oracle 'thuyr khoer ' --old-tone)"
}

# ---------- where the program must not compose ----------

case_password_and_address_raw() {
  prog_config plain || return 1
  local text='vieejt tieengs hoaf dd '
  prog_focus_settled password Password && e2e_clear password && e2e_type "$text" &&
    e2e_expect_text password "$text" || return 1
  prog_focus_settled address 'Address and search bar' && e2e_clear address &&
    e2e_type "$text" && e2e_expect_text address "$text" || return 1
  # Back in the normal edit composition resumes.
  e2e_wait_composing normal && prog_typed normal 'vieejt ' 'việt '
}

# prog_declared_settled TYPE VALUE [CLASS [ID]]: the normal edit answers UI
# Automation like a control of another application; focus leaves and comes
# back, so that the program reads it again.
prog_declared_settled() {
  e2e_ctl uia-declare normal "$@" || { e2e_error "uia-declare $*"; return 1; }
  prog_focus_settled memo Notes && prog_focus_settled normal Text
}

prog_undeclare() { e2e_ctl uia-declare normal 0 0 >/dev/null; }

# Spreadsheet cells (DataItem) and web editors (Group) are text fields only
# when their Value pattern is writable.
case_uia_value_pattern() {
  prog_config plain || return 1
  local text='vieejt tieengs ' row type value want
  for row in '50029 3 raw' '50029 1 composed' '50029 2 raw' '50026 3 raw' '50026 1 composed' \
    '50026 2 raw' '50033 1 composed'; do
    read -r type value want <<<"$row"
    prog_declared_settled "$type" "$value" || { prog_undeclare; return 1; }
    if [ "$want" = raw ]; then want="$text"; else want='việt tiếng '; fi
    prog_typed normal "$text" "$want" || { e2e_error "type $type value $value"; prog_undeclare; return 1; }
  done
  prog_undeclare
  prog_focus_settled memo Notes && prog_focus_settled normal Text && prog_typed normal "$text" 'việt tiếng '
}

# Address bars by the omnibox class and the automation id, whatever their name.
case_address_bar_by_class() {
  prog_config plain || return 1
  local text='vieejt tieengs '
  prog_declared_settled 0 0 OmniboxViewViews && prog_typed normal "$text" "$text" &&
    prog_declared_settled 0 0 - urlbar-input && prog_typed normal "$text" "$text" ||
    { prog_undeclare; return 1; }
  prog_undeclare
  prog_focus_settled memo Notes && prog_focus_settled normal Text && prog_typed normal "$text" 'việt tiếng '
}

# prog_uia_calls: "calls readings" of the program so far.
prog_uia_calls() { e2e_ctl uia-calls QuillmarRevuzeverarWindows; }

# What inspecting the focus costs the inspected application: one call per
# reading (the properties come with the element), counted by the stand-in.
# While the user types in one field nothing is read again (a Chromium
# application keeps its whole accessibility tree on while it is read); each
# Enter asks for one reading; idle costs nothing.
case_uia_calls() {
  prog_config plain || return 1
  prog_focus_settled memo Notes || return 1
  local c0 r0 c1 r1 c2 r2 c3 r3 c4 r4 t0 t1 t2 t3
  e2e_clear memo
  sleep 0.5
  read -r c0 r0 <<<"$(prog_uia_calls)" || { e2e_error "no counts for the program"; return 1; }
  t0=$(date +%s%N)
  # 60 keys into one field
  e2e_type 'tieengs vieejt cos dduwowcj khoong tieengs vieejt cos dduwowcj khoong xin chaof '
  read -r c1 r1 <<<"$(prog_uia_calls)"
  t1=$(date +%s%N)
  local i
  # Each Enter waits for its own reading: a reading waits up to 0.75 s for the
  # application to move the focus, and Enters within that time share one.
  for i in 1 2 3 4 5; do e2e_keys Return && e2e_type 'xin ' && sleep 1; done
  read -r c2 r2 <<<"$(prog_uia_calls)"
  sleep 4
  read -r c3 r3 <<<"$(prog_uia_calls)"
  t2=$(date +%s%N)
  sleep 3
  read -r c4 r4 <<<"$(prog_uia_calls)"
  t3=$(date +%s%N)
  local rate
  rate() { awk -v n="$1" -v ns="$2" 'BEGIN { printf "%.2f", n * 1e9 / ns }'; }
  e2e_note "typing 80 keys into one field: $((r1 - r0)) readings in $(((t1 - t0) / 1000000)) ms:" \
    "$(rate $((r1 - r0)) $((t1 - t0))) readings/s"
  e2e_note "5 Enters: $((r2 - r1)) readings"
  e2e_note "idle (4 s to 7 s after the last key): $((c4 - c3)) calls in $(((t3 - t2) / 1000000)) ms"
  printf 'typing %s %s %s\nenter %s\nidle %s %s %s\n' $((c1 - c0)) $((r1 - r0)) \
    $(((t1 - t0) / 1000000)) $((r2 - r1)) $((c4 - c3)) $((r4 - r3)) $(((t3 - t2) / 1000000)) \
    >"$E2E_ARTIFACTS/uia-calls.txt"
  [ $((r1 - r0)) -le $(((t1 - t0) / 1000000000 + 1)) ] ||
    { e2e_error "$((r1 - r0)) readings while typing in one field"; return 1; }
  [ $((r2 - r1)) -ge 5 ] && [ $((r2 - r1)) -le 10 ] ||
    { e2e_error "$((r2 - r1)) readings for 5 Enters"; return 1; }
  [ "$c4" = "$c3" ] || { e2e_error "$((c4 - c3)) calls while idle"; return 1; }
  [ "$c2" = "$r2" ] || { e2e_error "$c2 calls for $r2 readings: properties read one by one"; return 1; }
}

# ---------- words ended by the mouse and by cursor keys ----------

case_click_ends_word() {
  prog_config plain || return 1
  e2e_clear normal
  e2e_type 'tieng'
  e2e_expect_text normal 'tieng' || return 1
  # Click into the empty right part of the edit: the caret stays at the end.
  local l t r b
  read -r l t r b <<<"$(e2e_ctl rect normal)"
  xdotool mousemove $((r - 20)) $(((t + b) / 2)) click 1
  e2e_type 's '
  e2e_expect_text normal 'tiengs ' || return 1
}

case_left_arrow_ends_word() {
  prog_config plain || return 1
  e2e_clear normal
  e2e_keys t i e n g Left s End space
  e2e_expect_text normal 'tiensg '
}

# ---------- Vi/En toggle and the tray icon ----------

# Screen point of the first icon in Wine's tray window (explorer makes the
# window when the first icon arrives).
prog_tray_point() {
  local l t r b
  _tray_shown() { e2e_ctl client-of 'Wine System Tray' >/dev/null; }
  e2e_wait_until "$E2E_TIMEOUT" _tray_shown || return 1
  xdotool search --name '^Wine System Tray$' windowraise 2>/dev/null
  read -r l t r b <<<"$(e2e_ctl client-of 'Wine System Tray')"
  echo "$((l + 10)) $((t + 10))"
}

# prog_tray_shots NAME: the icon and, hovered, its tip, as artifacts
# tray-NAME.png and tray-tip-NAME.png.
prog_tray_shots() {
  local x y tl tt tr tb
  read -r x y <<<"$(prog_tray_point)"
  [ -n "$y" ] || { e2e_error "no Wine tray window"; return 1; }
  e2e_shot "screen-$1"
  convert "$E2E_ARTIFACTS/screen-$1.png" -crop "20x20+$((x - 10))+$((y - 10))" +repage \
    "$E2E_ARTIFACTS/tray-$1.png"
  xdotool mousemove "$x" "$y"
  _tip_shown() { e2e_ctl rect-class tooltips_class32 >/dev/null; }
  if e2e_wait_until "$E2E_TIMEOUT" _tip_shown; then
    read -r tl tt tr tb <<<"$(e2e_ctl rect-class tooltips_class32)"
    e2e_shot "screen-tip-$1"
    convert "$E2E_ARTIFACTS/screen-tip-$1.png" -crop "$((tr - tl))x$((tb - tt))+$tl+$tt" +repage \
      "$E2E_ARTIFACTS/tray-tip-$1.png"
  else
    e2e_error "the tray icon shows no tip"
    return 1
  fi
  xdotool mousemove 1200 780
  e2e_wait_until "$E2E_TIMEOUT" e2e_ctl_fails rect-class tooltips_class32
  rm -f "$E2E_ARTIFACTS/screen-$1.png" "$E2E_ARTIFACTS/screen-tip-$1.png"
}

prog_same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

case_toggle_vi_en() {
  prog_config plain || return 1
  local a="$E2E_ARTIFACTS"
  prog_tray_shots vi || return 1
  e2e_focus_edit normal || return 1
  e2e_keys ctrl+alt+0
  prog_typed normal 'vieejt ' 'vieejt ' || return 1
  prog_tray_shots en || return 1
  e2e_focus_edit normal || return 1
  e2e_keys ctrl+alt+0
  e2e_wait_composing normal && prog_typed normal 'vieejt ' 'việt ' || return 1
  prog_tray_shots vi-again || return 1
  prog_same_image "$a/tray-vi.png" "$a/tray-en.png" && { e2e_error "icon unchanged by En"; return 1; }
  prog_same_image "$a/tray-tip-vi.png" "$a/tray-tip-en.png" &&
    { e2e_error "tip unchanged by En"; return 1; }
  prog_same_image "$a/tray-vi.png" "$a/tray-vi-again.png" ||
    { e2e_error "icon differs after switching back to Vi"; return 1; }
  prog_same_image "$a/tray-tip-vi.png" "$a/tray-tip-vi-again.png" ||
    { e2e_error "tip differs after switching back to Vi"; return 1; }
  e2e_note "look at tray-vi.png, tray-en.png, tray-tip-vi.png, tray-tip-en.png"
}

# ---------- templates ----------

prog_pastes_are() {
  local got
  _pastes_is() { got="$(e2e_ctl pastes "$1")"; [ "$got" = "$2" ]; }
  e2e_wait_until "$E2E_TIMEOUT" _pastes_is "$1" "$2" ||
    { e2e_error "$1 edit received $got pastes, expected $2"; return 1; }
}

case_trigger_paste() {
  prog_config library || return 1
  prog_typed normal 'abc ;chao ' 'abc Xin chào quý khách' && prog_pastes_are normal 1
}

# Another program posts the private messages with pointers the program never
# handed out: nothing is freed or shown, and templates still paste.
case_forged_messages() {
  prog_config library || return 1
  local posted
  posted="$(e2e_ctl forge QuillmarRevuzeverarWindows)" || { e2e_error "nothing posted"; return 1; }
  e2e_note "$posted forged messages posted"
  sleep 1
  e2e_program_alive || { e2e_error "the program ended"; return 1; }
  ! e2e_ctl rect-of =Quillmar >/dev/null || { e2e_error "a forged notice was shown"; return 1; }
  prog_typed normal 'abc ;chao ' 'abc Xin chào quý khách' && prog_pastes_are normal 1
}

case_trigger_case_sensitive() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type ';CHAO '
  e2e_expect_text_stays normal ';CHAO ' 1 && prog_pastes_are normal 0
}

case_hotkey_slot() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type 'xin '
  e2e_keys ctrl+alt+1
  e2e_expect_text normal 'xin Mẫu số một' && prog_pastes_are normal 1
}

prog_window_shown() { e2e_ctl rect-of "$1" >/dev/null; }

# Another program posts WM_HOTKEY 1, 2 and 11..19 to the program's threads and
# window: nothing is pasted, the mode stays, no picker opens; the real keys
# still work afterwards.
case_forged_hotkeys() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type 'xin '
  e2e_expect_text normal 'xin ' || return 1
  local posted
  posted="$(e2e_ctl forge-hotkeys QuillmarRevuzeverarWindows)" || { e2e_error "nothing posted"; return 1; }
  e2e_note "$posted forged hotkeys posted"
  e2e_expect_text_stays normal 'xin ' 1.5 && prog_pastes_are normal 0 || return 1
  ! prog_window_shown 'Tìm và dán mẫu' || { e2e_error "a forged Ctrl+Alt+K opened the picker"; return 1; }
  ! e2e_ctl rect-of =Quillmar >/dev/null || { e2e_error "a notice was shown"; return 1; }
  prog_typed normal 'vieejt ' 'việt ' || return 1
  e2e_keys ctrl+alt+1
  e2e_expect_text normal 'việt Mẫu số một' && prog_pastes_are normal 1
}

# After the dialogs the program brings the target back; keys reach Wine only
# while X focus is on a Wine window, so the harness puts it back only when the
# program did not.
prog_back_to_target() {
  local want='QuillmarE2ETarget|Quillmar E2E Target|focus=Edit#101'
  if ! e2e_wait_until 2 e2e_foreground_is "$want"; then
    e2e_note "target not foreground after the dialog ($(e2e_ctl foreground)); focusing it"
    xdotool windowfocus --sync "$E2E_TARGET_WID" 2>/dev/null
  fi
}

case_fill_in_dialog() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type ';ten '
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Điền thông tin mẫu' ||
    { e2e_error "no fill-in dialog"; return 1; }
  local wid
  wid="$(xdotool search --name 'Điền thông tin mẫu' | head -1)"
  [ -n "$wid" ] || { e2e_error "fill-in dialog has no X window"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null
  e2e_type 'Lan'
  sleep 0.3
  e2e_shot fill-in
  e2e_note "look at fill-in.png"
  e2e_ctl click 'Điền thông tin mẫu' 'Tiếp tục' || { e2e_error "no Tiếp tục button"; return 1; }
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Xem trước' || { e2e_error "no preview"; return 1; }
  e2e_shot fill-in-preview
  e2e_ctl click 'Xem trước' 'Dán' || { e2e_error "no Dán button"; return 1; }
  prog_back_to_target
  e2e_expect_text normal 'Chào Lan!' && prog_pastes_are normal 1
}

case_fill_in_cancel() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type ';ten '
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Điền thông tin mẫu' ||
    { e2e_error "no fill-in dialog"; return 1; }
  e2e_ctl click 'Điền thông tin mẫu' 'Hủy' || { e2e_error "no Hủy button"; return 1; }
  prog_back_to_target
  e2e_expect_text_stays normal ';ten' 1.5 && prog_pastes_are normal 0
}

prog_foreground_title() {
  case "$(e2e_ctl foreground)" in *"|$1|"*) return 0 ;; esac
  return 1
}
prog_form_holds() { [ "$(e2e_ctl edit-of "$1")" = "$2" ]; }

# Without a window manager X focus stays where the harness put it, and Wine
# drops keys aimed at a window that is not in front. Moving X focus to the
# window Windows already has in front is what a window manager would do.
prog_x_focus_follows() {
  local wid
  wid="$(xdotool search --name "$1" | head -1)"
  [ -n "$wid" ] && xdotool windowfocus --sync "$wid" 2>/dev/null
}

# Ends a fill-in a failed case left open.
prog_cancel_forms() {
  e2e_ctl click 'Điền thông tin mẫu' 'Hủy'
  e2e_ctl click 'Xem trước' 'Hủy'
  prog_back_to_target
}

# The form comes to the front by itself: the harness types only into the
# target and never makes the form the foreground window, and the value lands
# in the form, not in the target; after "Dán" the target is in front again
# without the harness's help.
case_fill_in_foreground() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type ';ten '
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Điền thông tin mẫu' ||
    { e2e_error "no fill-in dialog"; return 1; }
  e2e_wait_until "$E2E_TIMEOUT" prog_foreground_title 'Điền thông tin mẫu' ||
    { e2e_error "form not in front: $(e2e_ctl foreground)"; prog_cancel_forms; return 1; }
  prog_x_focus_follows 'Điền thông tin mẫu'
  e2e_type 'Lan'
  if ! e2e_wait_until "$E2E_TIMEOUT" prog_form_holds 'Điền thông tin mẫu' 'Lan'; then
    e2e_error "form: [$(e2e_ctl edit-of 'Điền thông tin mẫu')] target: [$(e2e_text normal)]"
    prog_cancel_forms
    return 1
  fi
  e2e_expect_text normal ';ten' || { prog_cancel_forms; return 1; }
  e2e_ctl click 'Điền thông tin mẫu' 'Tiếp tục' || { e2e_error "no Tiếp tục button"; return 1; }
  e2e_wait_until "$E2E_TIMEOUT" prog_foreground_title 'Xem trước' ||
    { e2e_error "preview not in front: $(e2e_ctl foreground)"; prog_cancel_forms; return 1; }
  e2e_ctl click 'Xem trước' 'Dán' || { e2e_error "no Dán button"; return 1; }
  local back=0
  e2e_wait_until "$E2E_TIMEOUT" e2e_foreground_is \
    'QuillmarE2ETarget|Quillmar E2E Target|focus=Edit#101' && back=1
  [ "$back" = 1 ] || e2e_error "target not back in front: $(e2e_ctl foreground)"
  xdotool windowfocus --sync "$E2E_TARGET_WID" 2>/dev/null
  [ "$back" = 1 ] && e2e_expect_text normal 'Chào Lan!' && prog_pastes_are normal 1 || return 1
  # Cancelled, the form hands the front back to the target as well.
  prog_config library || return 1
  e2e_clear normal
  e2e_type ';ten '
  e2e_wait_until "$E2E_TIMEOUT" prog_foreground_title 'Điền thông tin mẫu' ||
    { e2e_error "form not in front again: $(e2e_ctl foreground)"; prog_cancel_forms; return 1; }
  e2e_ctl click 'Điền thông tin mẫu' 'Hủy' || { e2e_error "no Hủy button"; return 1; }
  back=0
  e2e_wait_until "$E2E_TIMEOUT" e2e_foreground_is \
    'QuillmarE2ETarget|Quillmar E2E Target|focus=Edit#101' && back=1
  [ "$back" = 1 ] || e2e_error "target not in front after Hủy: $(e2e_ctl foreground)"
  xdotool windowfocus --sync "$E2E_TARGET_WID" 2>/dev/null
  [ "$back" = 1 ] && e2e_expect_text_stays normal ';ten' 1 && prog_pastes_are normal 0
}

# prog_stand_in CLASS SECONDS: a window of CLASS from another process, which
# puts itself in front.
prog_stand_in() {
  wine "$E2E_BIN/quillmar-e2e-ctl.exe" stand-in "$1" "$2" >/dev/null 2>&1 &
  E2E_STAND_IN_PID=$!
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Quillmar E2E Stand-in'
}
prog_stand_in_end() {
  [ -n "${E2E_STAND_IN_PID:-}" ] || return 0
  kill "$E2E_STAND_IN_PID" 2>/dev/null
  wait "$E2E_STAND_IN_PID" 2>/dev/null
  E2E_STAND_IN_PID=""
}
prog_notice_shown() { e2e_ctl rect-of =Quillmar >/dev/null; }

# A window the test build takes for an elevated program's: one notice that
# typing there needs administrator rights, and none for the next such window.
case_elevated_notice() {
  prog_config hooktest || return 1
  prog_stand_in QuillmarE2EElevated 20 || { e2e_error "no stand-in"; prog_stand_in_end; return 1; }
  e2e_wait_until "$E2E_TIMEOUT" prog_notice_shown ||
    { e2e_error "no notice ($(e2e_ctl foreground))"; prog_stand_in_end; return 1; }
  local text
  text="$(e2e_ctl texts =Quillmar | tr -d '\r')"
  prog_stand_in_end
  e2e_ctl click =Quillmar OK
  case "$text" in *'quyền quản trị'*) ;; *) e2e_error "notice: $text"; return 1 ;; esac
  e2e_focus_edit normal || return 1
  prog_stand_in QuillmarE2EElevated 5 || { e2e_error "no second stand-in"; prog_stand_in_end; return 1; }
  e2e_wait_until "$E2E_TIMEOUT" prog_foreground_title 'Quillmar E2E Stand-in' ||
    { e2e_error "second stand-in not in front: $(e2e_ctl foreground)"; prog_stand_in_end; return 1; }
  sleep 1.5
  if prog_notice_shown; then
    e2e_error "notice shown again"
    prog_dismiss_notices
    prog_stand_in_end
    return 1
  fi
  prog_stand_in_end
  e2e_focus_edit normal
}

case_picture_template() {
  prog_config library || return 1
  e2e_clear normal
  e2e_type ';anh '
  e2e_expect_text normal 'Ảnh sản phẩm' || return 1
  prog_pastes_are normal 2 || return 1  # the text, then the picture 600 ms later
  local formats f="$QUILLMAR_WINE_ROOT"
  formats="$(e2e_ctl clip-formats | tr -d '\r' | tr '\n' ' ')"
  case " $formats " in *' #8 '*) ;; *) e2e_error "no CF_DIB: $formats"; return 1 ;; esac
  case " $formats " in *' PNG '*) ;; *) e2e_error "no PNG: $formats"; return 1 ;; esac
  e2e_ctl clip-bmp >"$f/clip.bmp" && e2e_ctl clip-png >"$f/clip.png" || return 1
  case "$(identify -format '%m %wx%h' "$f/clip.bmp")" in BMP*' 40x30') ;; *) false ;; esac ||
    { e2e_error "CF_DIB: $(identify "$f/clip.bmp" 2>&1)"; return 1; }
  [ "$(identify -format '%m %wx%h' "$f/clip.png")" = 'PNG 40x30' ] ||
    { e2e_error "PNG: $(identify "$f/clip.png" 2>&1)"; return 1; }
}

# Clipboard history and clipboard managers open the clipboard after every
# change; a Ctrl+V sent meanwhile pastes nothing. Another program holds it for
# 100 ms after each change: the text and the picture still arrive whole.
case_busy_clipboard() {
  prog_config library || return 1
  local out="$QUILLMAR_WINE_ROOT/hold-clipboard.out" pid holds
  : >"$out"
  wine "$E2E_BIN/quillmar-e2e-ctl.exe" hold-clipboard 100 6 >"$out" 2>/dev/null &
  pid=$!
  e2e_wait_until "$E2E_TIMEOUT" grep -q ready "$out" ||
    { e2e_error "hold-clipboard never listened"; kill "$pid" 2>/dev/null; return 1; }
  prog_typed normal 'abc ;chao ' 'abc Xin chào quý khách' && prog_pastes_are normal 1 &&
    { e2e_clear normal; e2e_type ';anh '; } &&
    e2e_expect_text normal 'Ảnh sản phẩm' && prog_pastes_are normal 2 || { wait "$pid"; return 1; }
  wait "$pid"
  holds="$(tr -d '\r' <"$out" | tail -n 1)"
  e2e_note "clipboard held $holds times"
  [ "${holds:-0}" -ge 1 ] 2>/dev/null ||
    { e2e_error "the clipboard was never held: the case proved nothing"; return 1; }
}

# Everything a paste leaves on the clipboard carries the marks that keep it
# out of the clipboard history and the cloud clipboard: the text, and the
# picture that replaces it.
prog_clipboard_private() {
  local got want
  want="$(printf '%s\n' 'CanIncludeInClipboardHistory 0' 'CanUploadToCloudClipboard 0' \
    'ExcludeClipboardContentFromMonitorProcessing 0')"
  got="$(e2e_ctl clip-private | tr -d '\r')"
  [ "$got" = "$want" ] || { e2e_error "after the $1: $got"; return 1; }
}

case_private_clipboard() {
  prog_config library || return 1
  prog_typed normal 'abc ;chao ' 'abc Xin chào quý khách' && prog_pastes_are normal 1 || return 1
  [ "$(e2e_clip_text)" = 'Xin chào quý khách' ] || { e2e_error "the text is not on the clipboard"; return 1; }
  prog_clipboard_private text || return 1
  e2e_clear normal
  e2e_type ';anh '
  e2e_expect_text normal 'Ảnh sản phẩm' && prog_pastes_are normal 2 || return 1
  e2e_ctl clip-formats | grep -q '^PNG' || { e2e_error "the picture is not on the clipboard"; return 1; }
  prog_clipboard_private picture
}

prog_clip_text_is() { [ "$(e2e_clip_text)" = "$1" ]; }

# prog_clip_comes_back TEXT: the clipboard holds TEXT within the timeout.
prog_clip_comes_back() {
  e2e_wait_until "$E2E_TIMEOUT" prog_clip_text_is "$1" ||
    { e2e_error "the clipboard holds \"$(e2e_clip_text)\", not \"$1\""; return 1; }
}

# Ctrl+Alt+Shift+V with the text tool's first choice (decomposed Unicode):
# the user's decomposed copy comes back composed, in place; nothing is typed.
case_clipboard_convert() {
  prog_config plain || return 1
  e2e_clear normal
  e2e_ctl clip-set "$(printf 'Tie\xcc\x82\xcc\x81ng Vie\xcc\xa3\xcc\x82t')" ||
    { e2e_error "the clipboard cannot be set"; return 1; }
  e2e_keys ctrl+alt+shift+v
  prog_clip_comes_back 'Tiếng Việt' || return 1
  e2e_expect_text_stays normal '' 0.5
}

# A target that reads the clipboard 400 ms after each Ctrl+V still gets the
# pasted text and the picture whole; then the user's earlier text is back.
case_restore_slow_target() {
  prog_config restore || return 1
  e2e_ctl slow-paste 400 || { e2e_error "the target cannot be slowed"; return 1; }
  local ok=0 before='Số tài khoản cũ của anh'
  {
    e2e_ctl clip-set "$before" &&
      prog_typed normal 'abc ;chao ' 'abc Xin chào quý khách' && prog_pastes_are normal 1 &&
      prog_clip_comes_back "$before" &&
      e2e_clear normal && e2e_type ';anh ' &&
      e2e_expect_text normal 'Ảnh sản phẩm' && prog_pastes_are normal 2 &&
      prog_clip_comes_back "$before"
  } || ok=1
  e2e_ctl slow-paste 0
  return $ok
}

# The user copies something while the pasted text is still on the clipboard:
# that copy stays; the earlier text is not put over it.
case_restore_keeps_new_copy() {
  prog_config restore || return 1
  e2e_ctl clip-set 'văn bản cũ' || return 1
  e2e_clear normal
  e2e_type ';chao '
  e2e_expect_text normal 'Xin chào quý khách' || return 1
  e2e_ctl clip-set 'bản sao mới' || return 1
  prog_pastes_are normal 1 || return 1
  # Longer than the restore waits after a paste.
  sleep 3
  local now
  now="$(e2e_clip_text)" || { e2e_error "the clipboard could not be read"; return 1; }
  [ "$now" = 'bản sao mới' ] || { e2e_error "the new copy was overwritten: \"$now\""; return 1; }
}

case_qr_template() {
  prog_config library || return 1
  local i payload first=""
  for i in 1 2; do
    e2e_clear normal
    e2e_type ';qr '
    prog_pastes_are normal 1 && e2e_expect_text normal '' || return 1
    e2e_ctl clip-png >"$QUILLMAR_WINE_ROOT/qr.png" || { e2e_error "no PNG on the clipboard"; return 1; }
    cp "$QUILLMAR_WINE_ROOT/qr.png" "$E2E_ARTIFACTS/qr-$i.png"
    payload="$(zbarimg -q --raw "$QUILLMAR_WINE_ROOT/qr.png" 2>/dev/null | tr -d '\r\n')"
    case "$payload" in 000201*"$QR_ACCOUNT"*) ;;
      *) e2e_error "QR payload [$payload]"; return 1 ;;
    esac
    [ -n "$first" ] || first="$payload"
  done
  e2e_note "QR payload: $payload"
}

# prog_new_question: the fill-in form shows a new, empty question and has the
# X focus (keys reach Wine only through it).
prog_new_question() {
  local title='Điền thông tin mẫu' wid
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown "$title" || { e2e_error "no question"; return 1; }
  _question_empty() { [ -z "$(e2e_ctl edit-of "$title")" ]; }
  e2e_wait_until "$E2E_TIMEOUT" _question_empty || { e2e_error "the question is not new"; return 1; }
  wid="$(xdotool search --name "$title" | head -1)"
  xdotool windowfocus --sync "$wid" 2>/dev/null
}

# prog_reads_back LINE: the open question shows LINE under its field.
prog_reads_back() {
  _prog_line_is() { e2e_ctl texts 'Điền thông tin mẫu' | tr -d '\r' | grep -qxF "Static|$1"; }
  e2e_wait_until "$E2E_TIMEOUT" _prog_line_is "$1" ||
    { e2e_error "no read-back \"$1\": $(e2e_ctl texts 'Điền thông tin mẫu' | tr '\r\n' '  ')"; return 1; }
}

prog_go_on() {
  e2e_ctl click 'Điền thông tin mẫu' 'Tiếp tục' || { e2e_error "no Tiếp tục button"; return 1; }
  sleep 0.3
}

# An order template: the customer, the order code and the amount typed once
# reach the pasted text ("350.000đ") and the code (field 54, memo); a caption
# goes under the code; the order joins ma-don.json. A wrong amount is refused
# in the form.
case_order_qr() {
  prog_config orders || return 1
  e2e_clear normal
  e2e_type ';don '
  prog_new_question && e2e_type 'Lan' && prog_go_on || return 1
  prog_new_question && e2e_type 'DH0042' && prog_reads_back 'Nội dung CK: DH0042' && prog_go_on ||
    return 1
  prog_new_question && e2e_type '350kk' || return 1
  prog_reads_back 'Khong hieu so tien (vi du: 350000, 350.000, 350k, 1tr2)' && prog_go_on || return 1
  # Refused: the question stays, with its reason.
  prog_reads_back 'Khong hieu so tien (vi du: 350000, 350.000, 350k, 1tr2)' || return 1
  e2e_keys BackSpace
  prog_reads_back '350.000đ – ba trăm năm mươi nghìn đồng' || return 1
  e2e_shot order-amount
  prog_go_on || return 1
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Xem trước' || { e2e_error "no preview"; return 1; }
  e2e_ctl click 'Xem trước' 'Dán' || { e2e_error "no Dán button"; return 1; }
  prog_back_to_target
  e2e_expect_text normal 'Chào Lan, đơn DH0042: 350.000đ' && prog_pastes_are normal 2 || return 1

  local png="$QUILLMAR_WINE_ROOT/order-qr.png" payload expected size data
  e2e_ctl clip-png >"$png" || { e2e_error "no PNG on the clipboard"; return 1; }
  cp "$png" "$E2E_ARTIFACTS/order-qr.png"
  payload="$(zbarimg -q --raw "$png" 2>/dev/null | tr -d '\r\n')"
  expected="$("$E2E_CLI" payload --bank VCB --account "$QR_ACCOUNT" --amount 350000 --memo DH0042)"
  [ "$payload" = "$expected" ] || { e2e_error "QR payload [$payload], expected [$expected]"; return 1; }
  e2e_note "order QR payload: $payload"
  size="$(identify -format '%w %h' "$png")"
  [ "${size#* }" -gt "${size% *}" ] || { e2e_error "no caption under the code: $size"; return 1; }
  e2e_note "order QR picture $size; look at order-qr.png and order-amount.png"
  data="$(e2e_data_dir)/ma-don.json"
  e2e_wait_until "$E2E_TIMEOUT" grep -q '"memo": "DH0042"' "$data" ||
    { e2e_error "the order is not in ma-don.json"; return 1; }
  grep -q '"amount": "350000"' "$data" && grep -q '"customer": "Lan"' "$data" ||
    { e2e_error "ma-don.json: $(cat "$data")"; return 1; }
}

# A phone number copied before the code is typed fills {clipboard}: the
# question shows it, Enter goes on, Enter in the preview (whose read-only box
# has the focus) pastes, and the target gets the number.
case_fill_in_clipboard() {
  prog_config library || return 1
  e2e_ctl clip-set '0912 345 678' || { e2e_error "the clipboard was not set"; return 1; }
  e2e_clear normal
  e2e_type ';luuso '
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Điền thông tin mẫu' ||
    { e2e_error "no fill-in dialog"; return 1; }
  if ! e2e_wait_until "$E2E_TIMEOUT" prog_form_holds 'Điền thông tin mẫu' '0912 345 678'; then
    e2e_error "form: [$(e2e_ctl edit-of 'Điền thông tin mẫu')]"
    prog_cancel_forms
    return 1
  fi
  local wid
  wid="$(xdotool search --name 'Điền thông tin mẫu' | head -1)"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  e2e_keys Return
  e2e_wait_until "$E2E_TIMEOUT" prog_foreground_title 'Xem trước' ||
    { e2e_error "no preview after Enter"; prog_cancel_forms; return 1; }
  wid="$(xdotool search --name '^Xem trước$' | head -1)"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  e2e_shot fill-in-clipboard-preview
  e2e_keys Return
  e2e_wait_until "$E2E_TIMEOUT" prog_preview_gone ||
    { e2e_error "Enter in the preview did not paste"; prog_cancel_forms; return 1; }
  prog_back_to_target
  e2e_expect_text normal 'Em đã lưu số 0912 345 678 ạ' && prog_pastes_are normal 1 || return 1
  # The paste was counted (by id only), and the picker now lists it first:
  # Enter with an empty search asks its question instead of pasting ";chao".
  grep -q '"77777777-7777-4777-8777-777777777777"' "$(e2e_data_dir)/mau-hay-dung.json" ||
    { e2e_error "no use count: $(cat "$(e2e_data_dir)/mau-hay-dung.json" 2>&1)"; return 1; }
  prog_open_picker || return 1
  e2e_keys Return
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Điền thông tin mẫu' ||
    { e2e_error "the picker did not list the template used first"; return 1; }
  prog_cancel_forms
}
prog_preview_gone() { ! prog_window_shown 'Xem trước'; }

# ---------- template picker (Ctrl+Alt+K) ----------

readonly PICKER_TITLE='Tìm và dán mẫu'

# prog_open_picker: Ctrl+Alt+K from the target's normal edit; the picker shows
# and has the X focus (keys reach Wine only through it).
prog_open_picker() {
  # A picker left open by a failed case would swallow the hotkey.
  prog_window_shown "$PICKER_TITLE" && e2e_ctl click "$PICKER_TITLE" 'Hủy' && sleep 0.5
  e2e_clear normal
  e2e_focus_edit normal || return 1
  e2e_keys ctrl+alt+k
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown "$PICKER_TITLE" ||
    { e2e_error "no picker after Ctrl+Alt+K"; return 1; }
  local wid
  wid="$(xdotool search --name "$PICKER_TITLE" | head -1)"
  [ -n "$wid" ] || { e2e_error "picker has no X window"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null
  sleep 0.3
}

prog_picker_gone() { ! prog_window_shown "$PICKER_TITLE"; }

case_picker_search_paste() {
  prog_config library || return 1
  prog_open_picker || return 1
  e2e_shot picker-light-open
  e2e_type 'bao gia'
  sleep 0.4
  e2e_shot picker-light
  e2e_note "look at picker-light-open.png (cue, every template) and picker-light.png (bao gia)"
  e2e_keys Return
  e2e_wait_until "$E2E_TIMEOUT" prog_picker_gone || { e2e_error "picker still open"; return 1; }
  prog_back_to_target
  e2e_expect_text normal 'Gửi anh bảng giá hôm nay' && prog_pastes_are normal 1
}

case_picker_placeholder() {
  prog_config library || return 1
  prog_open_picker || return 1
  e2e_type 'ten_khach'
  sleep 0.3
  e2e_keys Return
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Điền thông tin mẫu' ||
    { e2e_error "no fill-in dialog after the picker"; return 1; }
  prog_window_shown "$PICKER_TITLE" && { e2e_error "picker still open with the question"; return 1; }
  local wid
  wid="$(xdotool search --name 'Điền thông tin mẫu' | head -1)"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  e2e_type 'Lan'
  sleep 0.3
  e2e_ctl click 'Điền thông tin mẫu' 'Tiếp tục' || { e2e_error "no Tiếp tục button"; return 1; }
  e2e_wait_until "$E2E_TIMEOUT" prog_window_shown 'Xem trước' || { e2e_error "no preview"; return 1; }
  e2e_ctl click 'Xem trước' 'Dán' || { e2e_error "no Dán button"; return 1; }
  prog_back_to_target
  e2e_expect_text normal 'Chào Lan!' && prog_pastes_are normal 1
}

case_picker_esc() {
  prog_config library || return 1
  prog_open_picker || return 1
  e2e_type 'chao'
  e2e_keys Escape
  e2e_wait_until "$E2E_TIMEOUT" prog_picker_gone || { e2e_error "picker still open"; return 1; }
  prog_back_to_target
  e2e_expect_text_stays normal '' 1.5 && prog_pastes_are normal 0
}

case_picker_no_match() {
  prog_config library || return 1
  prog_open_picker || return 1
  e2e_type 'khong co mau nay'
  sleep 0.3
  e2e_keys Return
  sleep 1
  prog_window_shown "$PICKER_TITLE" || { e2e_error "Enter closed the picker without a match"; return 1; }
  e2e_keys Escape
  e2e_wait_until "$E2E_TIMEOUT" prog_picker_gone || { e2e_error "picker still open"; return 1; }
  prog_back_to_target
  e2e_expect_text_stays normal '' 1 && prog_pastes_are normal 0
}

# The dark theme: its own start with "Appearance"/"Dark" = 1.
case_picker_dark() {
  prog_dismiss_notices
  E2E_CONFIG=""
  e2e_program_stop
  e2e_reset_data
  e2e_write_settings 0 1 1
  printf '[Appearance]\r\nDark=1\r\n' | iconv -f UTF-8 -t UTF-16LE >>"$(e2e_data_dir)/settings.ini"
  prog_library_json >"$QUILLMAR_WINE_ROOT/library.json"
  e2e_write_library "$QUILLMAR_WINE_ROOT/library.json"
  e2e_program_start || return 1
  E2E_CONFIG=dark
  e2e_wait_composing normal
  prog_open_picker || return 1
  e2e_type 'bao'
  sleep 0.4
  e2e_shot picker-dark
  e2e_note "look at picker-dark.png"
  e2e_keys Escape
  e2e_wait_until "$E2E_TIMEOUT" prog_picker_gone
}

# ---------- lifetime ----------

case_second_start() {
  prog_config library || return 1
  local pid rc
  wine "$E2E_PROGRAM" >/dev/null 2>&1 &
  pid=$!
  _ok_pressed() { e2e_ctl click '=Quillmar' 'OK'; }
  e2e_wait_until 10 _ok_pressed || { e2e_error "no message box with OK"; kill "$pid"; return 1; }
  wait "$pid"
  rc=$?
  [ "$rc" = 0 ] || { e2e_error "second start ended with $rc"; return 1; }
  e2e_program_alive || { e2e_error "the first copy ended"; return 1; }
}

case_background_start() {
  prog_config background || return 1
  if e2e_ctl windows | grep -q ' QuillmarRevuzeverarWindows|'; then
    e2e_error "main window visible with --background"
    return 1
  fi
  prog_typed normal 'vieejt ' 'việt '
}

case_tray_exit() {
  prog_config library || return 1
  local x y l t r b rc
  read -r x y <<<"$(prog_tray_point)"
  [ -n "$y" ] || { e2e_error "no Wine tray window"; return 1; }
  xdotool mousemove "$x" "$y" click 3
  _menu_shown() { e2e_ctl rect-class '#32768' >/dev/null; }
  e2e_wait_until "$E2E_TIMEOUT" _menu_shown || { e2e_error "no tray menu"; return 1; }
  e2e_shot tray-menu
  # "Thoát…" is the last entry: just above the menu's bottom border.
  read -r l t r b <<<"$(e2e_ctl rect-class '#32768')"
  xdotool mousemove $((l + 40)) $((b - 12)) click 1
  _yes_pressed() { e2e_ctl click 'Thoát Quillmar' 'Yes'; }
  e2e_wait_until "$E2E_TIMEOUT" _yes_pressed || { e2e_error "no exit question"; return 1; }
  wait "$E2E_PROGRAM_PID"
  rc=$?
  E2E_PROGRAM_PID=""
  E2E_CONFIG=""
  [ "$rc" = 0 ] || { e2e_error "exit code $rc"; return 1; }
}

# ---------- differential run and timing ----------

# Random key streams typed into the normal edit, ten per filling of the edit;
# the edit must show what quillmar-cli types for the same keys. Each stream
# ends with a space, so every word is finished the same way on both sides.
case_differential() {
  prog_config plain || return 1
  [ -x "$E2E_CLI" ] || { e2e_note "no native quillmar-cli at $E2E_CLI"; return 77; }
  local seed="${E2E_SEED:-$(date +%s)}" n=0 group want bad=0 log="$E2E_ARTIFACTS/differential.txt"
  RANDOM=$seed
  e2e_note "seed $seed (E2E_SEED=$seed reproduces the streams), $E2E_DIFF_STREAMS streams"
  : >"$log"
  while [ "$n" -lt "$E2E_DIFF_STREAMS" ]; do
    group=""
    for _ in 1 2 3 4 5 6 7 8 9 10; do group+="$(e2e_random_stream) "; done
    n=$((n + 10))
    want="$(prog_oracle "$group" --triggers)"
    e2e_clear normal
    e2e_type_stream "$group"
    if ! e2e_expect_text normal "$want" 2>>"$log"; then
      printf 'keys: %q\n\n' "$group" >>"$log"
      bad=$((bad + 1))
      [ "$bad" -ge 3 ] && break
    fi
  done
  [ "$bad" = 0 ] || { e2e_error "$bad of $((n / 10)) groups differ: see differential.txt"; return 1; }
}

# Time from each physical key-down (the target's own hook, installed after the
# program's, sees it first) to the last text change it causes.
case_latency() {
  prog_config plain || return 1
  # Lower case only: a Shift key-down is a key without a text change of its own.
  local words=(tieengs vieejt hoaf dduwowcj truwowngf nguwowif) text="" want
  while [ "${#text}" -lt "$E2E_LATENCY_KEYS" ]; do text+="${words[RANDOM % ${#words[@]}]} "; done
  want="$(prog_oracle "$text")"
  e2e_clear normal
  e2e_ctl probe-arm || { e2e_error "probe hook not installed"; return 1; }
  # Keys further apart than the slowest answer, so each change is credited to its key.
  xdotool type --delay "${E2E_LATENCY_DELAY:-80}" -- "$text"
  e2e_expect_text normal "$want" || return 1
  e2e_ctl probe-dump >/dev/null || return 1
  cp "$E2E_PROBE_FILE" "$E2E_ARTIFACTS/latency-probe.txt"  # per-event times, for a closer look
  local keys changed
  keys="$(grep -c '^k ' "$E2E_PROBE_FILE")"
  [ "$keys" = "${#text}" ] || { e2e_error "probe saw $keys key-downs of ${#text}"; return 1; }
  e2e_latency_report "$E2E_PROBE_FILE" "key to composed text, program running" |
    tee "$E2E_ARTIFACTS/latency.txt" | sed 's/^/    /'
  changed="$(sed -n 's/.* keys \([0-9]*\) .*/\1/p' "$E2E_ARTIFACTS/latency.txt")"
  [ "$changed" = "$keys" ] || e2e_note "$((keys - changed)) keys changed the text only after the next key"
}

# From a probe dump: per key-down, microseconds until the first text change
# after it. Keys held up together all wait for the same change.
prog_wait_report() {
  sort -n -k2,2 "$1" | awk '
    $1 == "k" { pending[++n] = $2; next }
    $1 == "c" { for (i = 1; i <= n; i++) print $2 - pending[i]; n = 0 }' | sort -n | awk -v name="$2" '
    { v[++n] = $1 }
    END {
      if (n == 0) { print name ": no key produced a text change"; exit 1 }
      p = int(n * 0.9); if (p < 1) p = 1
      printf "%s: keys %d median %d p90 %d max %d (microseconds)\n", name, n, v[int((n + 1) / 2)], v[p], v[n]
    }'
}

# Keys typed when the picture's turn comes (the text is pasted, the picture
# follows 600 ms later): a key must not wait for the picture's preparation.
case_latency_picture() {
  prog_config bigpicture || return 1
  e2e_clear normal
  e2e_type ';big '
  # The picture is made ready before the text is pasted: seconds under Wine.
  E2E_TIMEOUT=60 e2e_expect_text normal 'Ảnh lớn ' || return 1
  e2e_ctl probe-arm || { e2e_error "probe hook not installed"; return 1; }
  sleep 0.55
  local text="tieengs vieejt hoaf dduwowcj truwowngf nguwowif "
  xdotool type --delay "${E2E_LATENCY_DELAY:-80}" -- "$text"
  # Letters typed exactly while the picture's Ctrl+V goes out can arrive as
  # Ctrl+letters: the figure is the point here, the text only a note.
  local want got
  want="Ảnh lớn $(prog_oracle "$text")"
  E2E_TIMEOUT=3 e2e_expect_text normal "$want" 2>/dev/null ||
    { got="$(e2e_text normal)"; e2e_note "text: [$got] (typed alone: [$want])"; }
  e2e_ctl probe-dump >/dev/null || return 1
  local keys
  keys="$(grep -c '^k ' "$E2E_PROBE_FILE")"
  [ "$keys" = "${#text}" ] || { e2e_error "probe saw $keys key-downs of ${#text}"; return 1; }
  prog_wait_report "$E2E_PROBE_FILE" "key to text while a 12-megapixel picture is pasted" |
    tee "$E2E_ARTIFACTS/latency-picture.txt" | sed 's/^/    /'
}

E2E_PROGRAM_CASE_LIST=(
  telex_words backspace_in_word shift_capslock long_word password_and_address_raw
  click_ends_word left_arrow_ends_word toggle_vi_en differential latency latency_picture
  forged_quit vni old_tone hook_watchdog elevated_notice
  trigger_paste forged_messages trigger_case_sensitive hotkey_slot forged_hotkeys fill_in_dialog
  fill_in_cancel fill_in_foreground missed_keyup busy_clipboard
  picture_template private_clipboard clipboard_convert restore_slow_target restore_keeps_new_copy qr_template order_qr
  picker_search_paste picker_placeholder picker_esc
  picker_no_match second_start tray_exit picker_dark
  background_start uia_value_pattern address_bar_by_class uia_calls
  fill_in_clipboard
)

# e2e_program_cases [CASE...]: the named cases, or all in the order above.
e2e_program_cases() {
  local c list=("$@")
  [ ${#list[@]} -gt 0 ] || list=("${E2E_PROGRAM_CASE_LIST[@]}")
  e2e_target_alive || e2e_target_start || return 1
  for c in "${list[@]}"; do
    if ! declare -F "case_$c" >/dev/null; then
      echo "  unknown case $c (cases: ${E2E_PROGRAM_CASE_LIST[*]})"
      E2E_FAILED=$((E2E_FAILED + 1))
      continue
    fi
    e2e_case "$c" "case_$c"
  done
  e2e_program_stop
}

# ---------- rules per application ----------

readonly TARGET_EXE='quillmar-e2e-target.exe'

# prog_rules_config NAME CODES_IN_EN [APPS LINE...]: the template library, the
# option "CodesInEn" and the given lines in settings.ini's [Apps]; returns once
# the program has read the target's normal edit (whether it composes there is
# for the rules to say).
prog_rules_config() {
  local name="$1" codes="$2" line
  shift 2
  prog_dismiss_notices
  if [ "$E2E_CONFIG" = "$name" ] && e2e_program_alive; then
    prog_focus_settled normal Text
    return
  fi
  E2E_CONFIG=""
  e2e_program_stop
  e2e_reset_data
  mkdir -p "$(e2e_data_dir)"
  {
    printf '\xff\xfe'
    {
      printf '[Keyboard]\r\nVNI=0\r\nModern=1\r\nRestore=1\r\nCodesInEn=%s\r\n[Welcome]\r\nShown=1\r\n[Apps]\r\n' "$codes"
      for line in "$@"; do printf '%s\r\n' "$line"; done
    } | iconv -f UTF-8 -t UTF-16LE
  } >"$(e2e_data_dir)/settings.ini"
  prog_library_json >"$QUILLMAR_WINE_ROOT/library.json"
  e2e_write_library "$QUILLMAR_WINE_ROOT/library.json"
  : "${E2E_SHIPPED_PROGRAM:=$E2E_PROGRAM}"
  E2E_PROGRAM="$E2E_SHIPPED_PROGRAM"
  e2e_program_start || return 1
  E2E_CONFIG="$name"
  prog_focus_settled normal Text
}

# prog_mode_is Vi|En: the program's mode, as its "Vi / En" button shows it.
prog_mode_is() {
  local got
  _mode_is() { got="$(e2e_ctl program-mode)"; [ "$got" = "$1" ]; }
  e2e_wait_until "$E2E_TIMEOUT" _mode_is "$1" || { e2e_error "mode $got, expected $1"; return 1; }
}

# prog_other_in_front SECONDS: a window of another program without a rule takes the front.
prog_other_in_front() {
  prog_stand_in QuillmarE2EOther "$1" &&
    e2e_wait_until "$E2E_TIMEOUT" prog_foreground_title 'Quillmar E2E Stand-in' ||
    { e2e_error "the other window is not in front: $(e2e_ctl foreground)"; prog_stand_in_end; return 1; }
}

# En while the target is in front, the user's own mode elsewhere; Ctrl+Alt+0
# still toggles there. The tray icon and its tip show that a rule chose the mode.
case_rule_en() {
  prog_rules_config rule_en 0 "$TARGET_EXE=En" || return 1
  local a="$E2E_ARTIFACTS" ruled own
  prog_mode_is En && prog_typed normal 'vieejt ' 'vieejt ' || return 1
  prog_tray_shots en-by-rule || return 1
  e2e_focus_edit normal || return 1
  prog_other_in_front 10 || return 1
  prog_mode_is Vi || { prog_stand_in_end; return 1; }
  prog_stand_in_end
  e2e_focus_edit normal && prog_mode_is En && prog_typed normal 'vieejt ' 'vieejt ' || return 1
  e2e_keys ctrl+alt+0
  prog_mode_is Vi && e2e_wait_composing normal && prog_typed normal 'vieejt ' 'việt ' || return 1
  # Vi chosen by the user: no rule in the tip, no mark on the icon
  prog_tray_shots vi-own || return 1
  ruled="$(identify -format %w "$a/tray-tip-en-by-rule.png")"
  own="$(identify -format %w "$a/tray-tip-vi-own.png")"
  [ "$ruled" -gt $((own + 40)) ] ||
    { e2e_error "the tip does not name the rule ($ruled vs $own pixels wide)"; return 1; }
  e2e_note "look at tray-en-by-rule.png, tray-tip-en-by-rule.png, tray-vi-own.png"
}

# Vi each time the target comes to the front, whatever the user chose elsewhere.
case_rule_vi() {
  prog_rules_config rule_vi 0 "$TARGET_EXE=Vi" || return 1
  e2e_wait_composing normal && prog_typed normal 'vieejt ' 'việt ' || return 1
  prog_other_in_front 10 || return 1
  e2e_keys ctrl+alt+0
  prog_mode_is En || { prog_stand_in_end; return 1; }
  prog_stand_in_end
  e2e_focus_edit normal && prog_mode_is Vi && e2e_wait_composing normal &&
    prog_typed normal 'vieejt ' 'việt ' || return 1
  e2e_keys ctrl+alt+0
  prog_mode_is En && prog_typed normal 'vieejt ' 'vieejt '
}

# No templates in the target: codes, hotkeys and the picker do nothing, typing
# goes on. A rule for a piece of the title wins when the title changes to hold it.
case_rule_no_templates() {
  prog_rules_config rule_no_templates 0 "$TARGET_EXE=NoTemplates" "$TARGET_EXE|Shopee=Vi" || return 1
  e2e_wait_composing normal || return 1
  e2e_clear normal
  e2e_type 'abc ;chao '
  e2e_expect_text_stays normal 'abc ;chao ' 1 && prog_pastes_are normal 0 || return 1
  e2e_clear normal
  e2e_keys ctrl+alt+1
  e2e_expect_text_stays normal '' 1 && prog_pastes_are normal 0 || return 1
  e2e_keys ctrl+alt+k
  sleep 1
  prog_window_shown "$PICKER_TITLE" &&
    { e2e_error "the picker opened"; e2e_ctl click "$PICKER_TITLE" 'Hủy'; return 1; }
  prog_typed normal 'vieejt ' 'việt ' || return 1
  # a browser switching tabs: the title rule takes over at once
  e2e_clear normal
  e2e_ctl title 'Shopee - Quillmar E2E Target' || { e2e_error "title not set"; return 1; }
  sleep 0.5
  e2e_type 'abc ;chao '
  e2e_expect_text normal 'abc Xin chào quý khách' && prog_pastes_are normal 1
  local pasted=$?
  e2e_ctl title 'Quillmar E2E Target'
  [ "$pasted" = 0 ] || return 1
  sleep 0.5
  e2e_clear normal
  e2e_type ';chao '
  e2e_expect_text_stays normal ';chao ' 1 && prog_pastes_are normal 0
}

# No QR in the target: a QR template gives a notice and pastes nothing; other
# templates paste as before. The notice leaves the target in front (a tray
# balloon, no box), so typing goes on at once.
case_rule_no_qr() {
  prog_rules_config rule_no_qr 0 "$TARGET_EXE=NoQR" || return 1
  e2e_wait_composing normal || return 1
  e2e_clear normal
  e2e_type ';qr '
  e2e_expect_text_stays normal ';qr ' 1 && prog_pastes_are normal 0 || return 1
  if prog_notice_shown; then
    e2e_error "the notice took the front: $(e2e_ctl texts =Quillmar | tr -d '\r')"
    e2e_ctl click =Quillmar OK
    return 1
  fi
  prog_foreground_title 'Quillmar E2E Target' ||
    { e2e_error "the target lost the front: $(e2e_ctl foreground)"; return 1; }
  prog_typed normal 'abc ;chao ' 'abc Xin chào quý khách' && prog_pastes_are normal 1
}

# "Gõ tắt cả khi đang ở En": on, a code typed in English mode pastes and
# nothing else is composed; off (the default), it stays as typed.
case_codes_in_en_on() {
  prog_rules_config codes_in_en_on 1 || return 1
  e2e_wait_composing normal || return 1
  e2e_keys ctrl+alt+0
  prog_mode_is En || return 1
  prog_typed normal 'vieejt ;chao ' 'vieejt Xin chào quý khách' && prog_pastes_are normal 1 || return 1
  prog_typed normal 'ddi hoaf ' 'ddi hoaf '
  local typed=$?
  e2e_keys ctrl+alt+0
  return "$typed"
}

case_codes_in_en_off() {
  prog_rules_config codes_in_en_off 0 || return 1
  e2e_wait_composing normal || return 1
  e2e_keys ctrl+alt+0
  prog_mode_is En || return 1
  e2e_clear normal
  e2e_type 'vieejt ;chao '
  e2e_expect_text_stays normal 'vieejt ;chao ' 1 && prog_pastes_are normal 0
  local typed=$?
  e2e_keys ctrl+alt+0
  return "$typed"
}

E2E_PROGRAM_CASE_LIST+=(rule_en rule_vi rule_no_templates rule_no_qr codes_in_en_on codes_in_en_off)
