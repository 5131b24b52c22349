-- Schema KAVRO: session hand-over, the IN-list table, configuration.
-- KAVRO.KAVRO_SESSION and KAVRO.CLAUSULA_IN are private to each session;
-- the host declares them through the engine (see FuncoesHost.cpp).
CREATE TABLE IF NOT EXISTS KAVRO.CONFIG_KAVRO (
  NOME_SISTEMA     VARCHAR2(60),
  VERSAO_BANCO     VARCHAR2(20),
  CAMINHO_RELATORIOS VARCHAR2(255)
);
-- The installation's one row: the module's queries join it unconditionally,
-- so a database without it would find no trip, no record, nothing.
INSERT INTO KAVRO.CONFIG_KAVRO (NOME_SISTEMA, VERSAO_BANCO, CAMINHO_RELATORIOS)
  SELECT 'Kavro ERP', '2026.12', NULL WHERE NOT EXISTS (SELECT 1 FROM KAVRO.CONFIG_KAVRO);

INSERT INTO KAVRO.SEQUENCIA (NOME, ULTIMO) SELECT 'KAVRO.SQ_CLAUSULA_IN', 0
  WHERE NOT EXISTS (SELECT 1 FROM KAVRO.SEQUENCIA WHERE NOME = 'KAVRO.SQ_CLAUSULA_IN');

-- Which companies a database user may work with; KAVRO.PERMISSAO_EMPRESA
-- answers from it (a company without a row for the user is allowed).
CREATE TABLE IF NOT EXISTS KAVRO.PERMISSAO_USUARIO_EMPRESA (
  USUARIO         VARCHAR2(30) NOT NULL,
  CODIGO_EMPRESA  NUMBER(4) NOT NULL,
  PERMITE         NUMBER(1) NOT NULL,
  PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);

-- Taxpayer-registry answers, reused for 24 hours; the query deletes the rows
-- older than two days on every write.
CREATE TABLE IF NOT EXISTS KAVRO.CACHE_CADASTRO (
  CNPJ  VARCHAR2(18) NOT NULL,
  UF    VARCHAR2(2) NOT NULL,
  XML   VARCHAR2(4000),
  DATA  DATE DEFAULT ("SYSDATE"()) NOT NULL
);
CREATE INDEX IF NOT EXISTS KAVRO.CACHE_CADASTRO_CNPJ_UF ON CACHE_CADASTRO (CNPJ, UF, DATA);
CREATE INDEX IF NOT EXISTS KAVRO.CACHE_CADASTRO_DATA ON CACHE_CADASTRO (DATA);
