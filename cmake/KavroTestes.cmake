include(GoogleTest)

# Sources of one test program compiled as one unit (a unity build): every
# test source parses the same Qt, GoogleTest and fixture headers, which is
# most of what compiling it costs. 0 or 1 compiles each source alone.
set(KAVRO_LOTE_TESTES 8 CACHE STRING "Test sources compiled together as one unit")

# Where the run's PostgreSQL server lives: short, as a socket's path must be,
# and one per build folder.
string(MD5 KAVRO_HASH_BUILD "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${KAVRO_HASH_BUILD}" 0 10 KAVRO_HASH_BUILD)
set(KAVRO_PASTA_SERVIDOR_TESTE "/tmp/kavro-pg-${KAVRO_HASH_BUILD}")

# kavro_teste(<name> SOURCES ... [LIBS ...] [SERVIDOR])
# One test program; each GoogleTest case becomes a CTest test. SERVIDOR: some
# of its cases use the run's PostgreSQL server (tests/apoio/ServidorTeste.h). The program's
# main creates the Qt application (offscreen in tests), see tests/apoio.
# With KAVRO_TESTES_SO_VERIFICA the sources are only checked by the compiler
# (parsed and every template instantiated, no object written) and nothing is
# linked or run: the second compiler's pass over tests that run under the first.
function(kavro_teste nome)
  cmake_parse_arguments(T "SERVIDOR" "" "SOURCES;LIBS" ${ARGN})
  if(KAVRO_TESTES_SO_VERIFICA)
    add_library(${nome} OBJECT ${T_SOURCES})
    target_compile_options(${nome} PRIVATE -fsyntax-only)
  else()
    add_executable(${nome} ${T_SOURCES})
  endif()
  if(KAVRO_LOTE_TESTES GREATER 1)
    set_target_properties(${nome} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVRO_LOTE_TESTES})
    # In a unity unit every source but the first is read as an included file,
    # for which gcc flags a fixture of an anonymous namespace that a test
    # derives from: harmless in a source file of its own.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${nome} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_link_libraries(${nome} PRIVATE ${T_LIBS} kavro_apoio_main GTest::gmock)
  target_compile_definitions(${nome} PRIVATE
    KAVRO_DADOS_TESTE="${CMAKE_SOURCE_DIR}/tests/dados"
    KAVRO_RAIZ="${CMAKE_SOURCE_DIR}"
    KAVRO_BINARIOS="${CMAKE_BINARY_DIR}")
  # Listing a sanitizer build's cases on a loaded or two-core machine can
  # take longer than CMake's 5 s default (DISCOVERY_TIMEOUT), which fails the
  # whole run.
  if(KAVRO_TESTES_SO_VERIFICA)
  elseif(T_SERVIDOR)
    # Some of its tests run on the PostgreSQL server as well: the run's one
    # (KAVRO_PASTA_SERVIDOR_TESTE), started before them. The properties go
    # in pairs through the discovery script, which splits any list in them
    # (QT_QPA_PLATFORM comes from the preset and main_testes.cpp).
    gtest_discover_tests(${nome} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "LC_ALL=pt_BR.UTF-8" FIXTURES_REQUIRED servidor_pg)
  else()
    gtest_discover_tests(${nome} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "LC_ALL=pt_BR.UTF-8;QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# kavro_fuzz(<name> SOURCES ... [LIBS ...] [DEFINICOES ...])
# One libFuzzer target (KAVRO_FUZZ). Alone it covers its own sources; the
# fuzz preset instruments every unit (-fsanitize=fuzzer-no-link) and adds
# the sanitizers. scripts/fuzz.sh runs them.
function(kavro_fuzz nome)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;DEFINICOES" ${ARGN})
  add_executable(${nome} ${F_SOURCES})
  target_compile_options(${nome} PRIVATE -fsanitize=fuzzer)
  target_link_options(${nome} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${nome} PRIVATE ${F_LIBS})
  target_compile_definitions(${nome} PRIVATE ${F_DEFINICOES})
endfunction()
