# The program under test for the end-to-end shell scripts (sourced): started so that a crash
# leaves a core file, and a crash reported with every thread's backtrace.
support=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support/python" && pwd)
program_pid=""

# program_start FOLDER LOG COMMAND [ARGS...]: starts it with FOLDER as its working folder,
# where a core file would land; sets program_pid.
program_start() {
  local folder=$1 log=$2
  shift 2
  # It starts in FOLDER: a relative path to it is taken from here first.
  case $1 in */*) [[ $1 = /* ]] || set -- "$PWD/$1" "${@:2}" ;; esac
  program_command=$1
  program_folder=$folder
  (ulimit -c "$(ulimit -H -c)" && cd "$folder" && exec "$@") >"$log" 2>&1 &
  program_pid=$!
}

# program_wait: waits for the program to end and sets program_status; if a signal ended it,
# prints every thread's backtrace.
program_wait() {
  program_status=0
  wait "$program_pid" || program_status=$?
  [ $program_status -le 128 ] ||
    /usr/bin/python3 "$support/crash_report.py" "$program_command" "$program_pid" \
      "$program_folder" "$program_status"
  program_pid=""
}

# program_report_if_ended: for a test that fails: if the program has already ended, how.
program_report_if_ended() {
  if [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    program_wait
    echo "the program had ended with status $program_status" >&2
  fi
}
