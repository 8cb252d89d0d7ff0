# bash completion for dwcli. Commands and options come from the program's own --help, so the
# completion knows what the installed program knows.

_dwcli_help() {
  "${1}" "${@:2}" --help 2>/dev/null
}

_dwcli() {
  local cur prev words cword
  _init_completion || return

  local prog=${words[0]} i command="" sub="" virtual_dir=""
  # The command (and the virtual sub-command) after the global options.
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --virtual | --drive) [[ ${words[i]} == --virtual ]] && virtual_dir=${words[i + 1]}
        ((i++)) ;;
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=${words[i]}
        elif [[ $command == virtual && -z $sub ]]; then
          sub=${words[i]}
        fi ;;
    esac
  done

  case $prev in
    --virtual | -o | --temp | --cue | --toc | --user-data | --iso | --wav)
      [[ $prev == --virtual || $prev == --temp ]] && _filedir -d || _filedir
      return ;;
    --drive | --from | --to | --speed | --blocks | --minutes | --track | --test | --close | \
      --mode | --naming)
      local values
      values=$(_dwcli_help "$prog" $command $sub | grep -o -- "$prev [a-z0-9|]*" | head -1)
      values=${values#"$prev "}
      [[ $values == *"|"* ]] && COMPREPLY=($(compgen -W "${values//|/ }" -- "$cur"))
      return ;;
  esac

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$(_dwcli_help "$prog" | grep -o -- '--[a-z-]*' | sort -u)" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$(_dwcli_help "$prog" | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\).*/\1/p' | sort -u)" -- "$cur"))
    fi
    return
  fi
  if [[ $command == virtual && -z $sub ]]; then
    COMPREPLY=($(compgen -W "$(_dwcli_help "$prog" | sed -n 's/^  virtual \([a-z]*\).*/\1/p')" -- "$cur"))
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_dwcli_help "$prog" $command $sub | grep -o -- '--[a-z-]*' | sort -u)" -- "$cur"))
    return
  fi
  case $command in
    copy | play)
      # Track numbers of the disc in the recorder.
      local global=()
      [[ -n $virtual_dir ]] && global=(--virtual "$virtual_dir")
      COMPREPLY=($(compgen -W "$("$prog" "${global[@]}" --quiet info 2>/dev/null |
        sed -n 's/^ *Track \([0-9][0-9]*\).*/\1/p')" -- "$cur")) ;;
    new | ls | mkdir | rm | rename | target-size | volume | add | verify | mkiso | burn | load-session)
      _filedir ;;
    *) _filedir ;;
  esac
} && complete -F _dwcli dwcli
