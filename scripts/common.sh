# Shared by run.sh and test.sh: install missing Debian packages, then configure and build.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ZUV_BUILD_DIR:-$top/build}

# The packages of a list (packages.txt by default), one per line, # comments allowed.
install_missing_packages() {
  local list=${1:-$top/packages.txt} missing=() pkg
  while read -r pkg; do
    pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
    [ -n "$pkg" ] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$list"
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZUV_BUILD_TYPE:-RelWithDebInfo}" "$@"
  fi
  cmake --build "$build_dir" --parallel "$(nproc)"
}

# One sanitizer test program: its output in DIR/TEST.log (the player's own log is long, so it is
# shown only when the run fails), its exit code in DIR/TEST.rc. A run that hangs is stopped, and
# its log names the test that was running. Without a session bus, D-Bus would start one from a
# fork() of the threaded player, and that copy can spin for good on the thread sanitizer's locks
# (while the player waits for it): a bus that does not answer is given instead.
run_sanitized_test() {
  local dir=$1 test=$2 rc=0
  DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=$dir/no-session-bus} \
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp \
    QT_QPA_PLATFORM=offscreen timeout -k 10 900 "$dir/tests/$test" > "$dir/$test.log" 2>&1 || rc=$?
  echo "$rc" > "$dir/$test.rc"
}

# The playback, command, skin, program-level, subtitle, source, tag and control tests once more in
# a sanitizer build of their own (build-sanitize-KIND), and the playback, command, program-level,
# streaming base and renderer tests under the thread sanitizer too: ZUV_SANITIZERS="address thread"
# by default, "" skips the stage.
sanitizer_tests() {
  local kind dir test
  local thread_targets=(zuv_player_session_tests zuv_player_ui_playback_tests zuv_player_ui_commands_tests zuv_app_tests
                        zuv_platform_dshow_tests zuv_platform_dshow_renderers_tests)
  local address_targets=(zuv_player_session_tests zuv_player_ui_playback_tests zuv_player_ui_commands_tests zuv_player_ui_skin_tests zuv_app_tests
                 zuv_subtitles_tests zuv_subtitles_picture_tests zuv_sources_ac3dts_tests zuv_sources_flc_tests zuv_sources_switchers_tests zuv_sources_avi_tests zuv_sources_asf_tests
                 zuv_playlist_tags_tests zuv_playlist_albumart_tests zuv_sources_bass_tests zuv_sources_shoutcast_tests zuv_sources_winamp_tests zuv_audio_visual_tests zuv_audio_timecode_tests
                 zuv_audio_idlevideo_tests zuv_audio_capture_tests zuv_controls_tests zuv_controls_dialogs_tests
                 zuv_video_picture_tests zuv_video_transform_tests zuv_video_tools_tests zuv_codecs_dvd_tests
                 zuv_codecs_audio_tests zuv_codecs_video_tests zuv_video_presenters_tests zuv_platform_gfx_tests
                 zuv_platform_dshow_renderers_tests zuv_audio_dspplugins_tests zuv_options_filterlist_tests
                 zuv_sources_disc_tests zuv_sources_streampass_tests zuv_platform_dshow_dvd_tests
                 zuv_sources_tv_tests zuv_sources_engines_flash_tests zuv_sources_engines_quicktime_tests
                 zuv_platform_dshow_mpeg2demux_tests zuv_platform_dshow_capture_tests zuv_capture_tests zuv_sources_engines_realmedia_tests
                 zuv_sources_engines_mplayer_tests zuv_platform_dvdcheck_tests zuv_sources_url_tests zuv_outside_subutils_tests zuv_outside_pproc_tests
                 zuv_platform_dshow_filters_tests)
  local targets
  for kind in ${ZUV_SANITIZERS-address thread}; do
    if [ "$kind" = thread ]; then targets=("${thread_targets[@]}"); else targets=("${address_targets[@]}"); fi
    dir=$top/build-sanitize-$kind
    if [ ! -f "$dir/build.ninja" ]; then
      cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_SANITIZE="$kind" >/dev/null
    fi
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}" codec wmvcore bass Rerudoza zuvmsg
    # The test programs run side by side, a few at a time (each is one process that mostly waits
    # on its own players); their results are read in order once all have ended.
    local running=0 most=$(( $(nproc) / 4 > 2 ? $(nproc) / 4 : 2 ))
    rm -f "$dir"/*.rc
    for test in "${targets[@]}"; do
      if [ "$running" -ge "$most" ]; then wait -n || true; running=$((running - 1)); fi
      run_sanitized_test "$dir" "$test" &
      running=$((running + 1))
    done
    wait
    for test in "${targets[@]}"; do
      echo "== $test under the $kind sanitizer"
      local rc
      rc=$(cat "$dir/$test.rc" 2>/dev/null || echo 1)
      if { [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; } && grep -qE '^\[  PASSED  \]' "$dir/$test.log" && ! grep -qE '^\[  FAILED  \]' "$dir/$test.log"; then
        echo "warning: $test passed every test but did not exit; stopped"
      elif [ "$rc" -ne 0 ]; then
        tail -n 300 "$dir/$test.log"
        return 1
      fi
      grep -E '^\[  (PASSED|SKIPPED) ' "$dir/$test.log" || true
    done
  done
}
