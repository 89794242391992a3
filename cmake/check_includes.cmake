# The folder rule of the driver, run as a script:
#   cmake -DVX_ROOT=<source dir> -DVX_TABLE=<table file> -P check_includes.cmake
# The table has one line per folder, "name: folders it may include" (ANY for
# the one folder at the top).  A folder's name may have two parts, as the
# rooms of host/ do ("host/client"): such a folder is a room of its parent,
# and every source of the parent must be in one of its rooms.  Every quoted
# include "folder/file" in a folder's sources must name the folder itself or
# one it may include (an include names the longest declared folder its path
# starts with, else its first part), and the declared dependencies must form
# no cycle.  Any breach stops with a list.
cmake_minimum_required(VERSION 3.20)

file(STRINGS ${VX_TABLE} rows)
set(folders)
foreach(row IN LISTS rows)
  if(row MATCHES "^([A-Za-z0-9_/]+):(.*)$")
    set(folder ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" deps)
    separate_arguments(deps)
    list(APPEND folders ${folder})
    set(deps_${folder} ${deps})
  endif()
endforeach()

set(problems)

# Each include against its folder's declaration.
foreach(folder IN LISTS folders)
  if("ANY" IN_LIST deps_${folder})
    continue()
  endif()
  file(GLOB_RECURSE sources ${VX_ROOT}/${folder}/*.h ${VX_ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" path "${line}")
      string(REGEX REPLACE "/.*$" "" target "${path}")
      foreach(candidate IN LISTS folders)
        string(LENGTH "${candidate}" candidate_length)
        string(LENGTH "${target}" target_length)
        string(FIND "${path}" "${candidate}/" at)
        if(at EQUAL 0 AND candidate_length GREATER target_length)
          set(target ${candidate})
        endif()
      endforeach()
      if(NOT target STREQUAL folder AND NOT target IN_LIST deps_${folder})
        file(RELATIVE_PATH where ${VX_ROOT} ${source})
        list(JOIN deps_${folder} " " allowed)
        if(allowed STREQUAL "")
          set(allowed "no other folder")
        endif()
        list(APPEND problems "${where}: ${line} (${folder}/ may include: ${allowed})")
      endif()
    endforeach()
  endforeach()
endforeach()

# The rooms' parents: a source directly in one, outside every room, is in no
# declared folder and so under no rule.
set(parents)
foreach(folder IN LISTS folders)
  if(folder MATCHES "^(.+)/[^/]+$")
    list(APPEND parents ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES parents)
foreach(parent IN LISTS parents)
  file(GLOB loose ${VX_ROOT}/${parent}/*.h ${VX_ROOT}/${parent}/*.cpp)
  foreach(source IN LISTS loose)
    file(RELATIVE_PATH where ${VX_ROOT} ${source})
    list(APPEND problems "${where}: in ${parent}/ but in none of its rooms")
  endforeach()
endforeach()

# The declared graph, peeled from the bottom: a folder is placed once every
# folder it depends on is; ANY waits until it is the last one left.
set(placed)
set(left ${folders})
while(left)
  set(ready)
  list(LENGTH left count)
  foreach(folder IN LISTS left)
    set(ok TRUE)
    foreach(dep IN LISTS deps_${folder})
      if(dep STREQUAL "ANY")
        if(count GREATER 1)
          set(ok FALSE)
        endif()
      elseif(NOT dep IN_LIST placed)
        set(ok FALSE)
      endif()
    endforeach()
    if(ok)
      list(APPEND ready ${folder})
    endif()
  endforeach()
  if(NOT ready)
    list(JOIN left " " stuck)
    list(APPEND problems "the declared dependencies form a cycle (or name an unknown folder) among: ${stuck}")
    break()
  endif()
  list(APPEND placed ${ready})
  list(REMOVE_ITEM left ${ready})
endwhile()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Folder include rule broken:\n  ${text}")
endif()
