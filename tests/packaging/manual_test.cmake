# The manual page and the bash completion keep up with the program: every subcommand and every
# option that `vellumark --help` names is in the manual page (and the manual page reads without
# warnings); completion offers the subcommands and each subcommand's options.
#
#   cmake -DEXE=vellumark -DMANUAL=vellumark.1 -DCOMPLETION=vellumark.bash-completion
#         -DBASH_COMPLETION=/usr/share/bash-completion/bash_completion -P manual_test.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXE}" --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vellumark --help failed (${rc})")
endif()
# Square brackets would keep CMake from splitting lists: they mean nothing here.
string(REGEX REPLACE "[][]" " " help "${help}")
file(READ "${MANUAL}" manual)
string(REGEX REPLACE "[][]" " " manual "${manual}")
string(REPLACE "\\-" "-" manual "${manual}")  # roff's hyphen escapes

# Options: every --word and every -x of the help text.
string(REGEX MATCHALL "(^|[^a-zA-Z0-9-])--?[a-zA-Z][a-zA-Z-]*" options "${help}")
list(TRANSFORM options REPLACE "^[^-]" "")
list(REMOVE_DUPLICATES options)
list(LENGTH options n)
if(n LESS 10)
  message(FATAL_ERROR "found only ${n} options in --help:\n${help}")
endif()
set(missing "")
foreach(o IN LISTS options)
  string(REGEX MATCH "(^|[^a-zA-Z0-9-])${o}([^a-zA-Z-]|$)" found "${manual}")
  if(NOT found)
    list(APPEND missing "${o}")
  endif()
endforeach()
# Subcommands: the word after "vellumark " at the start of a usage line (and "templates X").
string(REGEX MATCHALL "\n  vellumark [a-z]+( (list|export|import))?" subs "${help}")
list(TRANSFORM subs REPLACE "^\n  vellumark " "")
foreach(s IN LISTS subs)
  string(FIND "${manual}" "${s}" at)
  if(at EQUAL -1)
    list(APPEND missing "${s}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the manual page lacks: ${missing}")
endif()

execute_process(COMMAND man --warnings -E UTF-8 -l "${MANUAL}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man reports (${rc}):\n${warnings}")
endif()

# Completion: what bash offers for a command line that ends in the word being typed, in an
# empty directory (file names are offered too).
string(RANDOM LENGTH 10 suffix)
set(empty "${CMAKE_CURRENT_BINARY_DIR}/vellumark-completion-${suffix}")
file(MAKE_DIRECTORY "${empty}")
function(completions out line)
  execute_process(COMMAND bash -c [=[
    source "$1"; source "$2"
    read -ra COMP_WORDS <<<"$3"
    [[ "$3" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE="$3"; COMP_POINT=${#COMP_LINE}
    _vellumark vellumark "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
  ]=] _ "${BASH_COMPLETION}" "${COMPLETION}" "${line}"
    WORKING_DIRECTORY "${empty}" RESULT_VARIABLE rc OUTPUT_VARIABLE got ERROR_VARIABLE err)
  string(REPLACE "\n" ";" got "${got}")
  list(REMOVE_ITEM got "")
  set(${out} "${got}" PARENT_SCOPE)
endfunction()

foreach(case
    "vellumark st|stamp"
    "vellumark t|templates"
    "vellumark templates |export;import;list"
    "vellumark stamp --o|--out-dir;--output"
    "vellumark stamp --stamps a.json --j|--jobs;--json"
    "vellumark stamp --f|--flatten"
    "vellumark render x.pdf --|--output;--page;--scale"
    "vellumark --v|--version")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 line)
  list(SUBLIST parts 1 -1 want)
  completions(got "${line}")
  if(NOT got STREQUAL want)
    file(REMOVE_RECURSE "${empty}")
    message(FATAL_ERROR "completing [${line}] offered [${got}], expected [${want}]")
  endif()
endforeach()
file(REMOVE_RECURSE "${empty}")
