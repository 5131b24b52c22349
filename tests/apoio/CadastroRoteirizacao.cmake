# The routing fixtures' builders: the tests and the benchmarks seed through
# them, so they link neither GoogleTest nor the widgets.
if(NOT TARGET kavro_apoio_cadastro)
  add_library(kavro_apoio_cadastro STATIC ${CMAKE_CURRENT_LIST_DIR}/CadastroRoteirizacao.cpp)
  target_link_libraries(kavro_apoio_cadastro PUBLIC kavro_bd Qt6::Core)
endif()
