# bash completion for rivenor-cli
_rivenor_cli() {
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "rename normalize convert times list undo redo history --help --version" -- "$cur"))
        return
    fi
    command=${COMP_WORDS[1]}
    case $prev in
        --from) COMPREPLY=($(compgen -W "taken name file:" -- "$cur")); return ;;
        --shift) return ;;
        --order) COMPREPLY=($(compgen -W "name natural modified size taken" -- "$cur")); return ;;
        --scope) COMPREPLY=($(compgen -W "normal hidden all" -- "$cur")); return ;;
        --output | -o) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --replace | --with | --add | --number | --digits | --delete-before | --delete-after | \
            --delete-first | --delete-last | --ext | --modified | --created | --start | --step | \
            --preset) return ;;
    esac
    local options="--execute -x --json --help"
    case $command in
        rename) options+=" --replace --with --extension-only --add --end --number --digits
                --start --step --free-names --order --regex --preset
                --reverse --delete-before --delete-after --keep-delimiter --delete-first
                --delete-last --ext --log" ;;
        normalize) options+=" --ext --log" ;;
        convert)
            if ((COMP_CWORD == 2)); then
                COMPREPLY=($(compgen -W "half-width full-width-kana katakana hiragana lower upper
                    lower-extension nfkc repair-sjis" -- "$cur"))
                return
            fi
            options+=" --ext --log" ;;
        times) options+=" --modified --created --from --shift --subfolders --folders" ;;
        list) options="--folders --files --subfolders --scope --output --json --help" ;;
        undo | redo) ;;
        history) options="--json --help" ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == times || $command == rename || $command == normalize || $command == convert ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    else
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -o filenames -F _rivenor_cli rivenor-cli
