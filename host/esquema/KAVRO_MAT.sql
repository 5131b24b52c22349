-- Schema KAVRO_MAT: states and materials.
CREATE TABLE IF NOT EXISTS KAVRO_MAT.ESTADO (
  UF    VARCHAR2(2) PRIMARY KEY,
  NOME  VARCHAR2(60)
);

-- Suppliers; the route imports find the company's own by its entity's CNPJ.
CREATE TABLE IF NOT EXISTS KAVRO_MAT.FORNECEDOR (
  CODIGO_FORNECEDOR  NUMBER(10) PRIMARY KEY,
  ID_ENTIDADE        NUMBER(10)
);
