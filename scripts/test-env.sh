# Sourced by the scripts that run tests: the environment every test expects.
#   source scripts/test-env.sh <scratch folder>
# The game's per-user files go to the scratch folder, never to the user's own.
export XDG_DATA_HOME="$1/xdg"
export ALSOFT_DRIVERS=null
export ZANDRELO_NO_DIALOG=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# The X server the GL, sound and end-to-end tests draw on. -noreset: by default the
# server resets each time its last client leaves, which is between two tests, and a
# test that connects meanwhile finds no display.
headless=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
