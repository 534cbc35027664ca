# Bash completion of tavrolin-convert: the options its --help prints (so a new option is offered
# as soon as the program has it), the directions it offers (lr, rl and the entries
# --list-directions prints for the tables file of the command line, or the user's own or the
# shipped one, in Cyrillic and in Latin letters), the encodings the program tells apart, and
# file names.

# The options of --help, one a line: "-d --direction VALUE" for one that takes a value,
# "--verbose" for one without a short form.
_tavrolin_convert_options()
{
    local line
    while IFS= read -r line; do
        [[ $line =~ ^\ +(-[[:alnum:]],\ )?(--[[:alnum:]-]+)(\ \<[^\>]*\>)? ]] || continue
        local short=${BASH_REMATCH[1]%, }
        printf '%s\n' "${short:+$short }${BASH_REMATCH[2]}${BASH_REMATCH[3]:+ VALUE}"
    done < <("${1:-tavrolin-convert}" --help 2> /dev/null)
}

_tavrolin_convert()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local program=${COMP_WORDS[0]/#\~\//$HOME/}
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
        # What was typed, without an opening quote, against each entry and, in any case, against
        # its name in Latin letters; spaces are escaped.
        local typed=${cur#[\"\']} number entry latin names=() latins=()
        while IFS=$'\t' read -r number entry latin; do
            [[ $entry == "$typed"* ]] && names+=("$(printf '%q' "$entry")")
            [[ -n $latin && $latin != "$entry" && ${latin,,} == "${typed,,}"* ]] &&
                latins+=("$(printf '%q' "$latin")")
        done < <("$program" "${symbols[@]}" --list-directions 2> /dev/null)
        COMPREPLY=($(compgen -W 'lr rl' -- "$typed") "${names[@]}" "${latins[@]}")
        return
        ;;
    -e | --encoding)
        COMPREPLY=($(compgen -W 'UTF-8 UTF-16LE UTF-16BE windows-1251 KOI8-R IBM866 ISO-8859-5
            x-mac-cyrillic' -- "$cur"))
        return
        ;;
    esac
    local options option takes=0
    options=$(_tavrolin_convert_options "$program")
    # After an option that takes a value other than those above, a file name.
    while IFS= read -r option; do
        [[ $option == *VALUE && " ${option% VALUE} " == *" $prev "* ]] && takes=1
    done <<< "$options"
    if ((!takes)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options//VALUE/}" -- "$cur"))
        return
    fi
    # File names, with the shell's own quoting of odd ones.
    compopt -o filenames 2> /dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _tavrolin_convert tavrolin-convert
