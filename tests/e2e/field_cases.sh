# Program cases: typing where real applications differ from Wine's edits:
# a field whose reading is slow (a busy Chromium or spreadsheet application),
# a cell that shows a selected suggestion after each character, a grid that
# opens its cell editor on the first key, another Vietnamese input method.
# Sourced by run.sh after program_cases.sh.

prog_uia_delay() { e2e_ctl uia-delay "$1" || { e2e_error "uia-delay $1"; return 1; }; }

# prog_declare EDIT TYPE VALUE: the stand-in answers for EDIT like that control.
# Setting the window properties is tried twice: a fresh-clone run saw it fail once,
# with no message and the target on screen.
prog_declare() {
  e2e_ctl uia-declare "$@" || e2e_ctl uia-declare "$@" || { e2e_error "uia-declare $*"; return 1; }
}

# A chat box: the word typed right after Enter is composed although the field
# is read again after Enter and the reading is slow; the keys typed before it
# came are corrected in one injection.
case_word_right_after_enter() {
  prog_config plain || return 1
  prog_focus_settled memo Notes || return 1
  local ms rc=0
  for ms in 30 80 200; do
    prog_uia_delay "$ms" || return 1
    e2e_clear memo
    e2e_type 'tieengs' && e2e_keys Return && sleep 0.04 && e2e_type 'tieengs '
    e2e_expect_text memo $'tiếng\r\ntiếng ' || { e2e_error "readings of $ms ms"; rc=1; break; }
  done
  if [ "$rc" = 0 ]; then  # a person 120 ms after Enter, a reading of 200 ms
    e2e_clear memo
    E2E_KEY_DELAY=70 e2e_type 'xin' && e2e_keys Return && sleep 0.12 &&
      E2E_KEY_DELAY=70 e2e_type 'chaof '
    e2e_expect_text memo $'xin\r\nchào ' || rc=1
  fi
  prog_uia_delay 0
  return "$rc"
}

# Typing at once after the focus moved, while the reading of the new field
# takes 200 ms: composed in a text field, never a key changed in a password
# field or an address bar.
case_typing_at_once_after_focus_change() {
  prog_config plain || return 1
  prog_uia_delay 200 || return 1
  local rc=0 edit want text='tieengs vieejt '
  for edit in normal password address normal; do
    want="$text"
    [ "$edit" = normal ] && want='tiếng việt '
    e2e_clear "$edit"
    e2e_focus_edit "$edit" && e2e_type "$text" && e2e_expect_text "$edit" "$want" &&
      e2e_expect_text_stays "$edit" "$want" 0.5 || { e2e_error "in $edit"; rc=1; break; }
  done
  prog_uia_delay 0
  return "$rc"
}

# A spreadsheet cell with AutoComplete: corrections first replace the selected
# suggestion, so letters are not doubled; a suggestion typed out stays clean.
case_suggesting_cell() {
  prog_config plain || return 1
  prog_declare cell 50029 1 || return 1
  prog_focus_settled cell Cell || return 1
  local row keys want rc=0
  for row in 'oong |ông ' 'haif |hài ' 'Ddaauf |Đầu ' 'tieeps |tiếp ' 'Oanh |Oanh '; do
    keys="${row%%|*}"
    want="${row#*|}"
    prog_typed cell "$keys" "$want" || { rc=1; break; }
  done
  return "$rc"
}

# A grid that opens its cell editor on the first letter: that letter moves the
# focus, and the word goes on in the editor, composed.
case_grid_opens_editor() {
  prog_config plain || return 1
  prog_declare grid 50029 1 && prog_declare gridedit 50029 1 || return 1
  local row keys want rc=0
  for row in 'tieengs |tiếng ' 'Ddaauf |Đầu ' 'xin |xin '; do
    keys="${row%%|*}"
    want="${row#*|}"
    e2e_clear grid
    prog_focus_settled grid Grid || { rc=1; break; }
    e2e_type "$keys"
    e2e_expect_text gridedit "$want" || { rc=1; break; }
  done
  return "$rc"
}

# Another program answering our letters with Backspaces and Unicode
# characters, as a second Vietnamese input method does: the user is told once.
case_second_input_method() {
  prog_config plain || return 1
  prog_focus_settled normal Text || return 1
  e2e_ctl second-ime 1 || { e2e_error "no second input method"; return 1; }
  e2e_clear normal
  e2e_type 'a1 a1 a1 '
  local rc=0
  e2e_wait_until "$E2E_TIMEOUT" prog_notice_shown || { e2e_error "no notice"; rc=1; }
  [ "$rc" = 0 ] && e2e_ctl texts =Quillmar | grep -q 'bộ gõ tiếng Việt khác' ||
    { e2e_error "notice: $(e2e_ctl texts =Quillmar)"; rc=1; }
  e2e_ctl second-ime 0
  prog_dismiss_notices
  [ "$rc" = 0 ] || return 1
  # Told once: typing on with the other method gives no second notice.
  e2e_ctl second-ime 1
  e2e_focus_edit normal && e2e_type 'a1 a1 a1 a1 '
  sleep 1
  prog_notice_shown && { e2e_error "told twice"; rc=1; }
  e2e_ctl second-ime 0
  prog_dismiss_notices
  return "$rc"
}

# Windows' own Vietnamese keyboard in the target: Quillmar lets every key
# pass and says once what to do. Wine may not switch the layout of another
# program's thread; the case says so and is skipped then.
case_vietnamese_layout() {
  prog_config plain || return 1
  prog_focus_settled normal Text || return 1
  local layout
  layout="$(e2e_ctl layout 042A)"
  case "$layout" in
    *042A) ;;
    *) e2e_note "Wine gives the target layout $layout, not 042A"; e2e_ctl layout 0409 >/dev/null; return 77 ;;
  esac
  e2e_focus_edit normal
  prog_typed normal 'tieengs ' 'tieengs '
  local rc=$?
  e2e_wait_until "$E2E_TIMEOUT" prog_notice_shown || { e2e_error "no notice"; rc=1; }
  e2e_ctl layout 0409 >/dev/null
  prog_dismiss_notices
  return "$rc"
}

# How long after a confirming reading the word typed before it is corrected in
# the field: the stand-in stamps its answer, the target's probe the changes of
# the edit, both with the same clock. Reported, not checked.
case_correction_delay() {
  prog_config plain || return 1
  prog_focus_settled memo Notes || return 1
  prog_uia_delay 300 || return 1
  local i t first last delays=()
  for i in 1 2 3 4 5; do
    e2e_ctl probe-arm >/dev/null || { e2e_error "probe hook not installed"; prog_uia_delay 0; return 1; }
    e2e_clear memo
    sleep 0.5
    e2e_type 'xin' && e2e_keys Return && e2e_type 'tieengs '
    e2e_expect_text memo $'xin\r\ntiếng ' || { prog_uia_delay 0; return 1; }
    t="$(e2e_ctl uia-last)"
    e2e_ctl probe-dump >/dev/null || { prog_uia_delay 0; return 1; }
    first="$(awk -v t="$t" '$1 == "c" && $3 == 104 && $2 >= t { print $2; exit }' "$E2E_PROBE_FILE")"
    last="$(awk '$1 == "c" && $3 == 104 { c = $2 } END { print c }' "$E2E_PROBE_FILE")"
    delays+=("$(((first - t) / 1000))/$(((last - t) / 1000))")
  done
  prog_uia_delay 0
  e2e_note "reading to the first change / to the corrected word: ${delays[*]} ms" |
    tee "$E2E_ARTIFACTS/correction-delay.txt"
}

E2E_PROGRAM_CASE_LIST+=(
  word_right_after_enter typing_at_once_after_focus_change suggesting_cell grid_opens_editor
  second_input_method vietnamese_layout correction_delay
)

# ---------- fields that change under the typing ----------

# A busy application that handles a Tab 600 ms late: the focus moves to its
# password field only then, and the keys typed meanwhile reach that field, as
# queued input does. Nothing typed there is composed, with fast and with slow
# readings.
case_late_tab_into_password() {
  prog_config plain || return 1
  local ms row rc=0
  for ms in 0 100; do
    prog_uia_delay "$ms" || return 1
    for row in 'maatj khaaur' 'Hoaafng2024'; do
      e2e_clear password && e2e_clear normal
      prog_focus_settled normal Text || { rc=1; break 2; }
      e2e_ctl late-tab 600 || { e2e_error "no late Tab"; rc=1; break 2; }
      e2e_keys Tab && e2e_type "$row"
      e2e_expect_text password "$row" && e2e_expect_text_stays password "$row" 0.5 ||
        { e2e_error "readings of $ms ms, '$row'"; rc=1; }
      e2e_ctl late-tab 0
    done
  done
  e2e_ctl late-tab 0
  prog_uia_delay 0
  return "$rc"
}

# A reading that fails (a hung application, a time-out) after the late Tab
# is no "yes": the keys typed meanwhile stay as typed in the password field.
case_failed_reading_after_tab() {
  prog_config plain || return 1
  local rc=0
  e2e_clear password && e2e_clear normal
  prog_focus_settled normal Text || return 1
  e2e_ctl late-tab 600 && e2e_ctl uia-fail 1 || { e2e_error "no late Tab or failing readings"; rc=1; }
  if [ "$rc" = 0 ]; then
    e2e_keys Tab && e2e_type 'maatj '
    e2e_expect_text password 'maatj ' && e2e_expect_text_stays password 'maatj ' 0.5 || rc=1
  fi
  e2e_ctl uia-fail 0
  e2e_ctl late-tab 0
  return "$rc"
}

# Windows removes the keyboard hook in mid-word and the watchdog puts it back:
# what was typed meanwhile was never seen, so the word is not corrected.
case_hook_removed_mid_word() {
  prog_config hooktest || return 1
  prog_focus_settled normal Text || return 1
  e2e_clear normal && e2e_type 'vie' && e2e_expect_text normal 'vie' || return 1
  e2e_ctl drop-keyboard-hook QuillmarRevuzeverarWindows ||
    { e2e_error "the test switch was not posted"; return 1; }
  sleep 0.5
  e2e_type ' abc' && e2e_expect_text normal 'vie abc' || return 1
  sleep 2  # the watchdog notices the unseen keys and installs the hook again
  e2e_type 'e'
  e2e_expect_text normal 'vie abce' && e2e_expect_text_stays normal 'vie abce' 0.5
}

E2E_PROGRAM_CASE_LIST+=(late_tab_into_password failed_reading_after_tab hook_removed_mid_word)

# ---------- the clipboard, off the keyboard hook ----------

# A clipboard owner that renders its text 2 s late (a range copied in a
# spreadsheet) while a code is expanded and the user keeps typing: the keys
# are composed at once, the owner's text comes back, the hook stays.
case_late_clipboard_owner() {
  prog_config restore || return 1
  prog_focus_settled normal Text || return 1
  e2e_clear normal
  local out="$E2E_ARTIFACTS/late-owner.txt" owner rc=0
  : >"$out"
  e2e_ctl late-owner 10 2000 >"$out" &
  owner=$!
  e2e_wait_until 5 grep -q ready "$out" || { e2e_error "no late clipboard owner"; return 1; }
  e2e_focus_edit normal || return 1
  e2e_ctl probe-arm >/dev/null || { e2e_error "probe hook not installed"; return 1; }
  e2e_type ';chao '
  sleep 0.4  # the paste's first write now waits for the owner
  xdotool type --delay 80 -- 'tieengs vieejt hoaf ddi '
  e2e_expect_text normal ';chaotiếng việt hoà đi ' || rc=1
  e2e_ctl probe-dump >/dev/null
  e2e_latency_report "$E2E_PROBE_FILE" "key to text while the clipboard owner renders late" |
    tee "$E2E_ARTIFACTS/late-owner-latency.txt" | sed 's/^/    /'
  # The paste ended at the first key; the owner's text is what stays.
  prog_clip_comes_back 'Bảng tính sao chép muộn' || rc=1
  prog_typed normal 'vieejt ' 'việt ' || { e2e_error "the hook is gone"; rc=1; }
  wait "$owner" 2>/dev/null
  return "$rc"
}

# A paste that ends before its Ctrl+V (the user types on while clipboard
# history holds the clipboard) puts the user's text back at once.
case_restore_after_early_end() {
  prog_config restore || return 1
  e2e_ctl clip-set 'văn bản của tôi' || return 1
  local out="$E2E_ARTIFACTS/holder.txt" holder rc=0
  : >"$out"
  e2e_ctl hold-clipboard 600 6 >"$out" &
  holder=$!
  e2e_wait_until 5 grep -q ready "$out" || { e2e_error "no clipboard holder"; return 1; }
  e2e_focus_edit normal && e2e_clear normal || return 1
  e2e_type ';chao '
  sleep 0.5
  e2e_type 'x'
  e2e_expect_text normal ';chaox' || rc=1
  prog_clip_comes_back 'văn bản của tôi' || rc=1
  wait "$holder" 2>/dev/null
  return "$rc"
}

# A target busy for 3 s after the Ctrl+V: the user's earlier text does not go
# back while it may still read the clipboard, so the template is pasted.
case_restore_busy_target() {
  prog_config restore || return 1
  e2e_ctl clip-set 'mật khẩu cũ' || return 1
  e2e_ctl slow-paste 3000 || return 1
  local rc=0
  e2e_focus_edit normal && e2e_clear normal && e2e_type ';chao ' &&
    e2e_wait_until 10 prog_pasted_into_normal || rc=1
  e2e_expect_text normal 'Xin chào quý khách' || rc=1
  e2e_ctl slow-paste 0
  return "$rc"
}
prog_pasted_into_normal() { [ "$(e2e_ctl pastes normal)" = 1 ] && [ -n "$(e2e_text normal)" ] && [ "$(e2e_text normal)" != ';chao' ]; }

E2E_PROGRAM_CASE_LIST+=(late_clipboard_owner restore_after_early_end restore_busy_target)

# ---------- text the program did not see land ----------

# A field that edits its own text (AutoCorrect turns ":)" into one character)
# while the reading of the field is still to come: the correction that follows
# the reading reaches back only into the word in progress, never over the
# application's edit.
case_self_editing_field() {
  prog_config plain || return 1
  e2e_ctl autocorrect 1 || { e2e_error "no AutoCorrect"; return 1; }
  e2e_focus_edit password && sleep 0.3 || return 1
  prog_uia_delay 1500 || return 1
  local rc=0 want="ab tieengs ☺ "
  e2e_clear normal
  e2e_focus_edit normal && e2e_type 'ab tieengs :) ' || rc=1
  sleep 1.5
  e2e_expect_text normal "$want" && e2e_expect_text_stays normal "$want" 0.5 || rc=1
  prog_uia_delay 0
  e2e_ctl autocorrect 0
  return "$rc"
}

# A box at its length limit (as regedit's name box stops at 259 characters):
# the keys that did not fit never landed, so no correction erases the
# characters before them.
case_full_box() {
  prog_config plain || return 1
  e2e_ctl limit-text 8 || { e2e_error "no text limit"; return 1; }
  local rc=0
  e2e_clear normal
  prog_focus_settled normal Text || rc=1
  [ "$rc" = 0 ] && e2e_type 'ab tuwf toois ' || rc=1
  e2e_expect_text normal 'ab từ to' && e2e_expect_text_stays normal 'ab từ to' 0.3 || rc=1
  e2e_ctl limit-text 0
  return "$rc"
}

E2E_PROGRAM_CASE_LIST+=(self_editing_field full_box)

# Windows removes the keyboard hook while the mouse keeps moving: the mouse
# hook's callbacks do not hide the keys that no keyboard hook saw, and the
# watchdog installs the hooks again.
case_keyboard_hook_gone_mouse_moving() {
  prog_config hooktest || return 1
  prog_focus_settled normal Text || return 1
  local mover i rc=0
  (for i in $(seq 1 150); do xdotool mousemove 600 $((300 + i % 2 * 6)); sleep 0.04; done) &
  mover=$!
  e2e_ctl drop-keyboard-hook QuillmarRevuzeverarWindows || rc=1
  sleep 0.5
  [ "$rc" = 0 ] && prog_typed normal 'aa ' 'aa ' && sleep 2 && prog_typed normal 'vieejt ' 'việt ' ||
    rc=1
  kill "$mover" 2>/dev/null
  wait "$mover" 2>/dev/null
  return "$rc"
}

E2E_PROGRAM_CASE_LIST+=(keyboard_hook_gone_mouse_moving)

# ---------- where text can be typed; secrets not flagged as passwords ----------

# prog_posed EDIT NAME TYPE VALUE TEXT: the stand-in answers for EDIT as
# control type TYPE with Value pattern VALUE and Text pattern TEXT (see
# e2e_ctl uia-text), read afresh: the focus goes to the notes and back.
prog_posed() {
  prog_focus_settled memo Notes || return 1
  prog_declare "$1" "$3" "$4" && e2e_ctl uia-text "$1" "$5" || { e2e_error "pose $*"; return 1; }
  prog_focus_settled "$1" "$2"
}

prog_unposed() { prog_declare "$1" 0 0; e2e_ctl uia-text "$1" 0; }

# Documents and combo boxes are composed only where text can be typed: not a
# read-only document (a PDF viewer), a page root with nothing focused (no
# caret), a caret in read-only text (Protected View) or a drop-down list.
case_uneditable_documents() {
  prog_config plain || return 1
  local row rc=0 type value text want
  for row in '50030 2 0|maatj ' '50030 3 2|maatj ' '50030 3 0|maatj ' '50030 3 3|maatj ' \
    '50003 3 0|maatj ' '50003 2 0|maatj ' '50030 3 1|mật ' '50003 1 0|mật ' '50030 1 0|mật '; do
    read -r type value text <<<"${row%%|*}"
    want="${row#*|}"
    e2e_clear normal
    prog_posed normal Text "$type" "$value" "$text" || { rc=1; break; }
    e2e_type 'maatj ' && e2e_expect_text normal "$want" &&
      e2e_expect_text_stays normal "$want" 0.3 ||
      { e2e_error "type $type, value $value, text $text"; rc=1; }
  done
  prog_unposed normal
  return "$rc"
}

# A console (a document with a caret, never IsPassword): after a password
# question the keys stay as typed; after a shell prompt they are composed.
case_console_password_prompt() {
  prog_config plain || return 1
  local row rc=0 prompt want
  for row in '[sudo] password for minh: |maatj ' "minh@host's password: |maatj " \
    "Password for 'https://minh@git.example.com': |maatj " 'Nhập mật khẩu: |maatj ' \
    'C:\Users\minh> |mật '; do
    prompt="${row%%|*}"
    want="$prompt${row#*|}"
    prog_focus_settled memo Notes || { rc=1; break; }
    e2e_ctl set-text normal "$prompt" || { e2e_error "set-text"; rc=1; break; }
    prog_posed normal Text 50030 3 1 || { rc=1; break; }
    e2e_type 'maatj ' && e2e_expect_text normal "$want" &&
      e2e_expect_text_stays normal "$want" 0.3 || { e2e_error "after [$prompt]"; rc=1; }
  done
  prog_unposed normal
  return "$rc"
}

# A password input shown as plain text by its "show" button (which takes the
# focus and gives it back): it stays raw. So does a field named "Password".
case_revealed_password() {
  prog_config plain || return 1
  local rc=0
  e2e_clear normal && e2e_ctl password-char normal 42 || return 1
  prog_focus_settled memo Notes && prog_focus_settled normal Text || rc=1
  [ "$rc" = 0 ] && { e2e_type 'maatj ' && e2e_expect_text normal 'maatj ' || rc=1; }
  if [ "$rc" = 0 ]; then
    e2e_focus_edit memo && e2e_ctl password-char normal 0 && prog_focus_settled normal Text &&
      e2e_type 'khaaur ' && e2e_expect_text normal 'maatj khaaur ' &&
      e2e_expect_text_stays normal 'maatj khaaur ' 0.3 || { e2e_error "revealed"; rc=1; }
  fi
  e2e_ctl password-char normal 0
  if [ "$rc" = 0 ]; then
    e2e_clear password && e2e_ctl password-char password 0 &&
      prog_focus_settled password Password && e2e_type 'maatj ' &&
      e2e_expect_text password 'maatj ' && e2e_expect_text_stays password 'maatj ' 0.3 ||
      { e2e_error "named Password"; rc=1; }
  fi
  e2e_ctl password-char password 42
  # The program remembers the revealed field while the target stays in front.
  e2e_program_stop
  E2E_CONFIG=""
  return "$rc"
}

# The question comes a while after the field was read (ssh connects first):
# the console is read again while it is in front, and the password stays raw.
case_console_prompt_comes_later() {
  prog_config plain || return 1
  local rc=0
  prog_focus_settled memo Notes && e2e_ctl set-text normal '$ ' &&
    prog_posed normal Text 50030 3 1 || return 1
  e2e_type 'ls ' && e2e_expect_text normal '$ ls ' || rc=1
  if [ "$rc" = 0 ]; then
    e2e_ctl set-text normal "minh@host's password: " && sleep 1 && e2e_type 'maatj ' &&
      e2e_expect_text normal "minh@host's password: maatj " &&
      e2e_expect_text_stays normal "minh@host's password: maatj " 0.3 || rc=1
  fi
  # Raw until the next reading: a focus move (or an Enter) brings it.
  prog_unposed normal
  e2e_clear normal
  prog_focus_settled memo Notes && prog_focus_settled normal Text || rc=1
  return "$rc"
}

E2E_PROGRAM_CASE_LIST+=(uneditable_documents console_password_prompt revealed_password)
E2E_PROGRAM_CASE_LIST+=(console_prompt_comes_later)

# ---------- notices and rules across a restart ----------

# A start with "Vi,NoQR" for the target (its QR notice told once), then a
# restart with "En" and codes in English mode: the code still pastes, the
# rest stays as typed.
case_rule_restart_codes_in_en() {
  prog_rules_config rule_vi_noqr 0 "$TARGET_EXE=Vi,NoQR" || return 1
  e2e_wait_composing normal && prog_typed normal 'vieejt ' 'việt ' || return 1
  e2e_clear normal && e2e_type ';qr ' && e2e_expect_text_stays normal ';qr ' 1 || return 1
  prog_notice_shown && e2e_ctl click =Quillmar OK
  # A restart keeps what the program wrote to its data folder.
  local keep
  keep="$(declare -f e2e_reset_data)"
  e2e_reset_data() { :; }
  prog_rules_config rule_en_codes 1 "$TARGET_EXE=En"
  local started=$?
  eval "$keep"
  [ "$started" = 0 ] || return 1
  prog_mode_is En || return 1
  prog_typed normal 'vieejt ;chao ' 'vieejt Xin chào quý khách' && prog_pastes_are normal 1
}

E2E_PROGRAM_CASE_LIST+=(rule_restart_codes_in_en)

# ---------- inline AutoComplete in any kind of field ----------

# A field that appends the rest of its only remembered word, selected from
# the caret to the end, after each typed letter ("tie[pth]"): the correction
# after the next letter is not eaten by that selection, whatever the field
# says it is (an edit, a rich document, a combo box).
case_inline_autocomplete_any_type() {
  prog_config plain || return 1
  local row rc=0 type value
  for row in '0 0' '50030 1' '50003 1'; do
    read -r type value <<<"$row"
    prog_focus_settled memo Notes && prog_declare cell "$type" "$value" &&
      prog_focus_settled cell Cell || { rc=1; break; }
    prog_typed cell 'tiee' 'tiê' && e2e_expect_text_stays cell 'tiê' 0.3 ||
      { e2e_error "as type $type"; rc=1; }
  done
  prog_declare cell 0 0
  return "$rc"
}

E2E_PROGRAM_CASE_LIST+=(inline_autocomplete_any_type)

# ---------- focus moves told only by UI Automation ----------

prog_focus_events_grew() {
  [ "$(e2e_ctl uia-focus-events QuillmarRevuzeverarWindows)" -gt "$1" ] 2>/dev/null
}

# prog_hosted_move PART: the focus moves to PART of "hosted"; waits for the
# stand-in's focus-changed event to reach the program (a program that listens
# to none is told so, and the case's text shows what it did).
prog_hosted_move() {
  local before
  before="$(e2e_ctl uia-focus-events QuillmarRevuzeverarWindows)" || before=0
  e2e_ctl hosted-part "$1" || { e2e_error "no part $1"; return 1; }
  e2e_wait_until 2 prog_focus_events_grew "$before" ||
    e2e_note "no focus-changed event reached the program"
  sleep 0.1  # handled on the hook thread after it is posted
}

# A UWP-like app: the focus moves between windowless parts of one window and
# no Win32 focus event tells it; UI Automation's event does. The word typed in
# part 1 ends there (without the event part 2 got "ế ", the word "vie" + "es"
# corrected into it), and a paste held up by a busy clipboard ends when the
# focus moves on (without the event it erased part 1 and pasted there).
case_hosted_focus_moves() {
  prog_config library || return 1
  e2e_clear hosted
  prog_focus_settled hosted 'Hosted app' || return 1
  e2e_type 'vie' && e2e_expect_text hosted 'vie' || return 1
  prog_hosted_move 2 || return 1
  local out="$E2E_ARTIFACTS/hosted-holder.txt" holder rc=0 part2
  e2e_type 'es ' && e2e_expect_text hosted 'es ' && e2e_expect_text_stays hosted 'es ' 0.5 || rc=1
  part2="$(e2e_text hosted)"
  : >"$out"
  e2e_ctl hold-clipboard 1500 5 >"$out" &
  holder=$!
  e2e_wait_until 5 grep -q ready "$out" || { e2e_error "no clipboard holder"; return 1; }
  e2e_type ';chao '
  sleep 0.5  # the paste has begun; its Ctrl+V waits for the clipboard
  prog_hosted_move 1 || rc=1
  e2e_expect_text_stays hosted 'vie' 2.5 && prog_pastes_are hosted 0 || rc=1
  [ "$(e2e_ctl part-text 2)" = "$part2;chao" ] ||
    { e2e_error "part 2: $(e2e_ctl part-text 2)"; rc=1; }
  wait "$holder" 2>/dev/null
  return "$rc"
}

E2E_PROGRAM_CASE_LIST+=(hosted_focus_moves)

# A word typed in front of text already there (the caret moved back with
# Home): no suggestion is selected, so its corrections erase only its own
# letters, never the text after the caret.
case_word_before_existing_text() {
  prog_config plain || return 1
  local want='tiê việt abc'
  e2e_clear normal
  e2e_type 'abc' && e2e_keys Home && e2e_type 'tiee vieejt ' || return 1
  e2e_expect_text normal "$want" && e2e_expect_text_stays normal "$want" 0.3
}

E2E_PROGRAM_CASE_LIST+=(word_before_existing_text)
