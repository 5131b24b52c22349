# The throwaway PostgreSQL server of the tests and the benchmarks
# (ServidorTeste.h): no GoogleTest, no widgets. Its models of databases are
# built with the host's schema.
if(NOT TARGET kavro_apoio_servidor)
  add_library(kavro_apoio_servidor STATIC ${CMAKE_CURRENT_LIST_DIR}/ServidorTeste.cpp)
  target_link_libraries(kavro_apoio_servidor PUBLIC kavro_bd kavro_host_lib Qt6::Core)
  # The run's server CTest starts; without one (a program run by itself, a
  # benchmark) a server of the process's own.
  target_compile_definitions(kavro_apoio_servidor PRIVATE KAVRO_PASTA_SERVIDOR_TESTE="${KAVRO_PASTA_SERVIDOR_TESTE}")
endif()
