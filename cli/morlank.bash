# bash completion for morlank
_morlank() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="doctor query message input password save open folder color notify beep"
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case " $commands " in *" ${COMP_WORDS[i]} "*) command=${COMP_WORDS[i]}; break;; esac
    done
    case $prev in
        --type) COMPREPLY=($(compgen -W "ok okcancel yesno yesnocancel" -- "$cur")); return;;
        --icon)
            if [ "$command" = notify ]; then COMPREPLY=($(compgen -W "info warning error" -- "$cur"))
            else COMPREPLY=($(compgen -W "info warning error question" -- "$cur")); fi
            return;;
        --default)
            [ "$command" = message ] && COMPREPLY=($(compgen -W "0 1 2" -- "$cur"))
            return;;
        --path) COMPREPLY=($(compgen -f -- "$cur")); return;;
        --title|--text|--filter|--filter-description) return;;
    esac
    local options
    case $command in
        "") options="--verbose --console --curses --help --version $commands";;
        doctor) options="--json --help";;
        query|beep) options="--help";;
        message) options="--type --icon --default --print-answer --title --text --help";;
        input) options="--title --text --default --help";;
        password) options="--title --text --help";;
        save) options="--title --path --filter --filter-description --help";;
        open) options="--multiple --null -0 --title --path --filter --filter-description --help";;
        folder) options="--title --path --help";;
        color) options="--title --default --help";;
        notify) options="--icon --title --text --help";;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _morlank morlank
