# bash completion for vxhost: subcommands, their options, and files.
_vxhost() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local sub=${COMP_WORDS[1]:-}
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    # The subcommands, from the usage lines of the vxhost being completed.
    local subs
    subs=$("${COMP_WORDS[0]}" 2>&1 </dev/null | awk '{ for (i = 1; i < NF; ++i) if ($i == "vxhost") { if (!seen[$(i + 1)]++) print $(i + 1); break } }')
    COMPREPLY=($(compgen -W "$subs" -- "$cur"))
    return
  fi
  case $prev in
    --driver)
      COMPREPLY=($(compgen -c -- "$cur"))
      return ;;
    --terminal | --out | --prolog | --record)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --printgraph)
      COMPREPLY=($(compgen -W "postscript laserjet pdf svg" -- "$cur"))
      return ;;
    --dpi)
      COMPREPLY=($(compgen -W "75 100 150 300" -- "$cur"))
      return ;;
    --paper)
      COMPREPLY=($(compgen -W "letter legal executive A4 A5 B5 C5 DL monarch com10" -- "$cur"))
      return ;;
    --env)
      COMPREPLY=($(compgen -W "BATCH= VX_PRINTGRAPH_METHOD= VX_PRINT_ORIENTATION= VX_LASERJET_DPI=
        VX_PRINTGRAPH_ONEFILE= VX_LASERJET_PRINT_COMMAND=
        VX_LASERJET_NORESET= VX_PRINTGRAPH_REPORT=" -- "$cur"))
      compopt -o nospace 2>/dev/null
      return ;;
    --device)
      return ;;
  esac
  case $sub in
    run)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-v --terminal --driver --env" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))
      fi ;;
    play)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-v --printgraph --out --onefile --landscape --portrait --maximize
          --dpi --paper --print --prolog --terminal --device --driver --env" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))
      fi ;;
    preview)
      if [ "$COMP_CWORD" -eq 2 ]; then
        COMPREPLY=($(compgen -W "regis pcl" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))
      fi ;;
    demo)
      [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -d -- "$cur")) ;;
    term)
      if [[ $prev == --protocol ]]; then
        COMPREPLY=($(compgen -W "sixel kitty iterm2" -- "$cur"))
      elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--protocol --sixel --record --" -- "$cur"))
      else
        COMPREPLY=($(compgen -c -- "$cur"))
      fi ;;
  esac
}
complete -o filenames -F _vxhost vxhost
