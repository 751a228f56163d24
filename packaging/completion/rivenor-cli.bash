# bash completion for rivenor-cli
_rivenor_cli() {
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    if ((COMP_CWORD == 1)); then
        COMPREPLY=($(compgen -W "rename normalize times list undo --help --version" -- "$cur"))
        return
    fi
    command=${COMP_WORDS[1]}
    case $prev in
        --scope) COMPREPLY=($(compgen -W "normal hidden all" -- "$cur")); return ;;
        --output | -o) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --replace | --with | --add | --number | --digits | --delete-before | --delete-after | \
            --delete-first | --delete-last | --ext | --modified | --created) return ;;
    esac
    local options="--execute -x --json --help"
    case $command in
        rename) options+=" --replace --with --extension-only --add --end --number --digits
                --reverse --delete-before --delete-after --keep-delimiter --delete-first
                --delete-last --ext --log" ;;
        normalize) options+=" --ext --log" ;;
        times) options+=" --modified --created --subfolders --folders" ;;
        list) options="--folders --files --subfolders --scope --output --json --help" ;;
        undo) ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ $command == times || $command == rename || $command == normalize ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    else
        COMPREPLY=($(compgen -d -- "$cur"))
    fi
}
complete -o filenames -F _rivenor_cli rivenor-cli
