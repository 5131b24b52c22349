-- Schema KAVRO: session hand-over, the IN-list table, configuration.
-- KAVRO.KAVRO_SESSION and KAVRO.CLAUSULA_IN are private to each session;
-- the host declares them through the engine (see FuncoesHost.cpp).
CREATE TABLE IF NOT EXISTS KAVRO.CONFIG_KAVRO (
  NOME_SISTEMA     VARCHAR2(60),
  VERSAO_BANCO     VARCHAR2(20),
  CAMINHO_RELATORIOS VARCHAR2(255)
);

INSERT INTO SEQUENCIA (NOME, ULTIMO) SELECT 'KAVRO.SQ_CLAUSULA_IN', 0
  WHERE NOT EXISTS (SELECT 1 FROM SEQUENCIA WHERE NOME = 'KAVRO.SQ_CLAUSULA_IN');

-- Which companies a database user may work with; KAVRO.PERMISSAO_EMPRESA
-- answers from it (a company without a row for the user is allowed).
CREATE TABLE IF NOT EXISTS KAVRO.PERMISSAO_USUARIO_EMPRESA (
  USUARIO         VARCHAR2(30) NOT NULL,
  CODIGO_EMPRESA  NUMBER(4) NOT NULL,
  PERMITE         NUMBER(1) NOT NULL,
  PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);
