#!/usr/bin/env bash
# Every command the README shows is run by this test or by the script named for it below. The
# commands are its indented blocks: in a block with "$ " prompts, each prompted line is a command
# and the lines after it its output; in a block without, each line is a command. (Fenced blocks
# are files, not commands.)
# - a console example (one that runs tavrolin-convert) runs here, against the programs installed
#   into a temporary prefix, as a new user who cannot write there (nobody, when this runs as
#   root), in a folder with the README's letter.txt; the lines the README shows after it must be
#   what it prints, standard error included;
# - a set-up command must be one of the table below, and the file named beside it must run it.
# A command that is neither fails the test: give it an example's output or a line in the table.
#   check-readme.sh README BUILD_DIR
set -euo pipefail
readme=$1 build=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The set-up commands, and what runs each: "FILE: TEXT" means FILE holds TEXT.
declare -A runs=(
    ['./tools/test.sh']='.ci/run: ./tools/test.sh'
    ['./tools/build-deb.sh']='.ci/run: ./tools/build-deb.sh'
    # start.sh is tools/build.sh without the tests, then the window; test.sh runs build.sh.
    ['./tools/start.sh']='tools/test.sh: tools/build.sh'
    # The package test unpacks and runs the package build-deb.sh makes (tests/package).
    ['sudo apt install ./build-deb/tavrolin_1.0.0-1_amd64.deb']='tools/build-deb.sh: cpack -G DEB'
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" > /dev/null
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
    chmod a-w "$work/usr/bin"
    trap 'chmod u+w "$work/usr/bin"; rm -rf "$work"' EXIT
fi
mkdir -p "$work/run" "$work/home"
printf 'Privet\n' > "$work/run/letter.txt"
chmod -R a+rwX "$work/run" "$work/home"

examples=0 setups=0
check_example() { # COMMAND EXPECTED
    local got
    # A new user's environment; the sanitizers' settings of a sanitizer build pass through.
    local sanitizers=()
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
        [ -z "${!name:-}" ] || sanitizers+=("$name=${!name}")
    done
    got=$(cd "$work/run" && "${as_user[@]}" env -i PATH="$work/usr/bin:/usr/bin:/bin" HOME="$work/home" \
        LANG=C.UTF-8 LC_ALL=C.UTF-8 "${sanitizers[@]}" bash -c "$1" 2>&1) || true
    [ "$got" = "$2" ] || fail "the README's \$ $1 shows:
$2
and prints:
$got"
    examples=$((examples + 1))
}
check_setup() { # COMMAND
    local where=${runs[$1]:-}
    [ -n "$where" ] || fail "the README's \$ $1 is neither an example nor run by a script named here"
    local file=${where%%: *} text=${where#*: }
    grep -q -F -e "$text" "$source_dir/$file" || fail "$file does not run $text, for \$ $1"
    setups=$((setups + 1))
}
finish() { # the command read last, with the lines shown after it
    [ -n "$command" ] || return 0
    if [[ $command == *tavrolin-convert* ]]; then
        check_example "$command" "$shown"
    else
        [ -z "$shown" ] || fail "the set-up command \$ $command shows output"
        check_setup "$command"
    fi
    command='' shown=''
}

command='' shown='' block=() prompted=0
# One indented block: its commands, each checked with the output shown after it.
check_block() {
    local line
    for line in "${block[@]}"; do
        if ((prompted)) && [[ $line == '$ '* ]]; then
            finish
            command=${line#\$ }
        elif ((prompted)); then
            shown+=${shown:+$'\n'}$line
        else
            command=$line
            finish
        fi
    done
    finish
    block=() prompted=0
}
fenced=0
while IFS= read -r line; do
    if [[ $line == '```'* ]]; then
        fenced=$((!fenced))
    elif ((!fenced)) && [[ $line == '    '* ]]; then
        block+=("${line#    }")
        [[ $line == '    $ '* ]] && prompted=1
    else
        check_block
    fi
done < "$readme"
check_block
# The hook's rule: CI runs the README's test command.
grep -q -x -F -e '    ./tools/test.sh' "$readme" || fail "the README does not give ./tools/test.sh"
echo "README: $examples examples run, $setups set-up commands run by their scripts"
