# Self-test of the harness, with no input method running: the stand-in, the
# target, real keys and the read-back must be exact on their own before any
# difference can be blamed on the program. Sourced by run.sh.

selftest_arguments() {
  # Window titles of the program are Vietnamese: arguments must reach Windows intact.
  local got
  got="$(e2e_ctl echo 'Điền thông tin mẫu')"
  [ "$got" = 'Điền thông tin mẫu' ] || { e2e_error "argument came back as [$got]"; return 1; }
}

selftest_standin() {
  local edit want got rc=0
  for edit in normal password address memo; do
    case "$edit" in
      normal) want='type=50004 password=0 enabled=1 name=Text' ;;
      password) want='type=50004 password=1 enabled=1 name=Password' ;;
      address) want='type=50004 password=0 enabled=1 name=Address and search bar' ;;
      memo) want='type=50004 password=0 enabled=1 name=Notes' ;;
    esac
    e2e_focus_edit "$edit" || return 1
    got="$(e2e_ctl uia | tr -d '\r\n')"
    [ "$got" = "$want" ] || { e2e_error "$edit: stand-in said [$got], expected [$want]"; rc=1; }
  done
  return $rc
}

# Without an input method every edit shows exactly the raw keys.
selftest_raw_keys() {
  local edit text='vieejt tieengs Vieejt zoom office, hoaf; a6 ' rc=0
  for edit in normal password address; do
    e2e_focus_edit "$edit" && e2e_clear "$edit" || return 1
    e2e_type "$text"
    e2e_expect_text "$edit" "$text" || rc=1
  done
  return $rc
}

selftest_special_keys() {
  e2e_focus_edit normal && e2e_clear normal || return 1
  # Backspace, Shift, Caps Lock (toggled back off), Left arrow.
  e2e_keys v i e e BackSpace t shift+a Caps_Lock v i shift+e Caps_Lock x Left z End space
  e2e_expect_text normal 'vietAVIezx ' || return 1
}

selftest_memo_lines() {
  e2e_focus_edit memo && e2e_clear memo || return 1
  e2e_type 'dong mot'
  e2e_keys Return
  e2e_type 'dong hai'
  e2e_expect_text memo $'dong mot\r\ndong hai'
}

# The clipboard read-back used by the paste cases, fed by the edit's own Copy.
selftest_clipboard() {
  e2e_focus_edit normal && e2e_clear normal || return 1
  e2e_type 'sao chep'
  e2e_expect_text normal 'sao chep' || return 1
  e2e_keys shift+Home ctrl+c
  local got
  _clip_is() { got="$(e2e_ctl clip-text)"; [ "$got" = 'sao chep' ]; }
  e2e_wait_until "$E2E_TIMEOUT" _clip_is || { e2e_error "clipboard holds [$got]"; return 1; }
  e2e_ctl clip-formats | grep -qx '#13' || { e2e_error "no CF_UNICODETEXT listed"; return 1; }
  e2e_keys End ctrl+v
  e2e_expect_text normal 'sao chepsao chep' || return 1
  [ "$(e2e_ctl pastes normal)" = 1 ] || { e2e_error "paste count $(e2e_ctl pastes normal)"; return 1; }
}

# A click into another edit moves the focus there (the click helper works).
selftest_click() {
  e2e_focus_edit normal || return 1
  local l t r b
  read -r l t r b <<<"$(e2e_ctl rect address)"
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
  e2e_wait_until "$E2E_TIMEOUT" e2e_foreground_is \
    "QuillmarE2ETarget|Quillmar E2E Target|focus=Edit#103" ||
    { e2e_error "click did not focus the address edit: $(e2e_ctl foreground)"; return 1; }
}

# Random streams, as the differential run types them, arrive unchanged.
selftest_streams() {
  local i s want
  RANDOM=7
  e2e_focus_edit normal || return 1
  for i in $(seq 10); do
    e2e_clear normal
    s="$(e2e_random_stream) "
    e2e_type_stream "$s"
    want="$(e2e_raw_result "$s")"
    e2e_expect_text normal "$want" || { e2e_error "stream $i: $(printf %q "$s")"; return 1; }
  done
}

# The timing probe sees every physical key and the text change it causes.
selftest_timing_probe() {
  e2e_focus_edit normal && e2e_clear normal || return 1
  e2e_ctl probe-arm || { e2e_error "probe hook not installed"; return 1; }
  e2e_type 'mot hai ba bon nam sau bay tam chin muoi '
  e2e_expect_text normal 'mot hai ba bon nam sau bay tam chin muoi ' || return 1
  e2e_ctl probe-dump >/dev/null || return 1
  local keys changes
  keys="$(grep -c '^k ' "$E2E_PROBE_FILE")"
  changes="$(grep -c '^c [0-9]* 101 ' "$E2E_PROBE_FILE")"
  [ "$keys" = 41 ] || { e2e_error "probe saw $keys key-downs, expected 41"; return 1; }
  [ "$changes" -ge 41 ] || { e2e_error "probe saw $changes text changes"; return 1; }
  e2e_latency_report "$E2E_PROBE_FILE" "key to text, no input method" |
    tee "$E2E_ARTIFACTS/latency-baseline.txt" | sed 's/^/    /'
}

selftest_screenshot() {
  e2e_shot target || return 1
  [ "$(identify -format '%w' "$E2E_ARTIFACTS/target.png")" -gt 0 ]
}

e2e_selftest() {
  e2e_case selftest_arguments selftest_arguments
  e2e_case selftest_standin selftest_standin
  e2e_case selftest_raw_keys selftest_raw_keys
  e2e_case selftest_special_keys selftest_special_keys
  e2e_case selftest_memo_lines selftest_memo_lines
  e2e_case selftest_clipboard selftest_clipboard
  e2e_case selftest_click selftest_click
  e2e_case selftest_streams selftest_streams
  e2e_case selftest_timing_probe selftest_timing_probe
  e2e_case selftest_screenshot selftest_screenshot
}
