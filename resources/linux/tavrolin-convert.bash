# Bash completion of tavrolin-convert: its options, the directions it offers (lr, rl and the
# entries --list-directions prints for the tables file of the command line, or the user's own),
# the encodings the program tells apart, and file names.

_tavrolin_convert()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--option=value" reaches here as three words, "=" the middle one.
    if [[ $cur == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    case $prev in
    -d | --direction)
        # The --symbols file given before, for its tables' entries.
        local symbols=() i word
        for ((i = 1; i < COMP_CWORD; i++)); do
            word=${COMP_WORDS[i]}
            if [[ $word == -s || $word == --symbols ]]; then
                ((i + 1 < COMP_CWORD)) && [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
                ((i + 1 < COMP_CWORD)) && symbols=(--symbols "${COMP_WORDS[i + 1]/#\~\//$HOME/}")
            fi
        done
        # What was typed, without an opening quote, against each entry; spaces are escaped.
        local typed=${cur#[\"\']} entry
        COMPREPLY=()
        while IFS= read -r entry; do
            [[ $entry == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$entry")")
        done < <(printf 'lr\nrl\n'; tavrolin-convert "${symbols[@]}" --list-directions 2> /dev/null)
        return
        ;;
    -e | --encoding)
        COMPREPLY=($(compgen -W 'UTF-8 UTF-16LE UTF-16BE windows-1251 KOI8-R IBM866 ISO-8859-5
            x-mac-cyrillic' -- "$cur"))
        return
        ;;
    -s | --symbols | -r | --report | -o | --save | --keep) ;;
    *)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-h --help -v --version -d --direction -t --default-table
                -s --symbols -r --report -o --save -l --list-directions -e --encoding
                -D --dictionary --keep --verbose --word-capitals' -- "$cur"))
            return
        fi
        ;;
    esac
    # File names, with the shell's own quoting of odd ones.
    compopt -o filenames 2> /dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _tavrolin_convert tavrolin-convert
