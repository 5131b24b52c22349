# Fails when a window library defines a member function of a class whose
# other members its core defines: the class would then be whole only with the
# windows linked in, and a program of the core alone would miss it at link
# time (or never notice, while it calls nothing of it).
#
#   cmake -DNM=<nm> -DPARES="<core.a>|<janelas.a>;..." -P VerificaDefinicoes.cmake
#
# Classes are told from namespaces by the names' rule: a class's name starts
# with a capital, a namespace's does not.
cmake_minimum_required(VERSION 3.25)

# The classes whose functions the library defines (strong symbols only:
# inline functions and templates instantiated in any object are weak).
function(classes_definidas biblioteca saida)
  execute_process(COMMAND ${NM} -C --defined-only ${biblioteca}
                  OUTPUT_VARIABLE texto RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm falhou em ${biblioteca}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ T [^\n]+" linhas "${texto}")
  set(classes "")
  foreach(linha IN LISTS linhas)
    string(REGEX REPLACE "^[0-9a-f]+ T " "" nome "${linha}")
    string(REGEX REPLACE "\\(.*" "" nome "${nome}")
    string(REGEX REPLACE "\\[abi:[^]]*\\]" "" nome "${nome}")
    if(nome MATCHES "[<{]|anonymous" OR NOT nome MATCHES "::")
      continue()
    endif()
    string(REGEX REPLACE "::[^:]+$" "" escopo "${nome}")
    string(REGEX REPLACE "^.*::" "" ultimo "${escopo}")
    if(ultimo MATCHES "^[A-Z]")
      list(APPEND classes "${escopo}|${nome}")
    endif()
  endforeach()
  set(${saida} "${classes}" PARENT_SCOPE)
endfunction()

set(violacoes "")
foreach(par IN LISTS PARES)
  string(REPLACE "|" ";" par "${par}")
  list(GET par 0 nucleo)
  list(GET par 1 janelas)
  classes_definidas(${nucleo} doNucleo)
  classes_definidas(${janelas} dasJanelas)
  set(doNucleoSo "")
  foreach(item IN LISTS doNucleo)
    string(REGEX REPLACE "\\|.*" "" classe "${item}")
    list(APPEND doNucleoSo "${classe}")
  endforeach()
  list(REMOVE_DUPLICATES doNucleoSo)
  foreach(item IN LISTS dasJanelas)
    string(REGEX REPLACE "\\|.*" "" classe "${item}")
    string(REGEX REPLACE "^[^|]*\\|" "" funcao "${item}")
    list(FIND doNucleoSo "${classe}" achado)
    if(NOT achado EQUAL -1)
      get_filename_component(arquivo ${janelas} NAME)
      list(APPEND violacoes "${arquivo}: ${funcao}")
    endif()
  endforeach()
endforeach()

if(violacoes)
  list(REMOVE_DUPLICATES violacoes)
  list(JOIN violacoes "\n  " texto)
  message(FATAL_ERROR "Funções de classes do núcleo definidas em janelas/:\n  ${texto}")
endif()
message(STATUS "Cada classe do núcleo inteira no núcleo")
