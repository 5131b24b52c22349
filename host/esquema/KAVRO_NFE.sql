-- Schema KAVRO_NFE: tables come with the features that use them.

-- The electronic-invoice settings of a company: its NF-e manager (address,
-- port, group, credentials), how registry questions go (MENSAGEIRO: 'M' the
-- manager with authentication, 'N' straight to the state registry, else the
-- manager without authentication) and its digital certificate.
CREATE TABLE IF NOT EXISTS KAVRO_NFE.PARAMETROS (
  CODIGO_EMPRESA       NUMBER(4) PRIMARY KEY,
  EDOC_HOST            VARCHAR2(255),
  EDOC_PORTA           VARCHAR2(10),
  EDOC_GRUPO           VARCHAR2(60),
  EDOC_USUARIO         VARCHAR2(60),
  EDOC_SENHA           VARCHAR2(60),
  MENSAGEIRO           VARCHAR2(1),
  CAMINHO_CERTIFICADO  VARCHAR2(255),
  SENHA_CERTIFICADO    VARCHAR2(60)
);

-- Electronic invoices ('A' active).
CREATE TABLE IF NOT EXISTS KAVRO_NFE.NOTA_FISCAL (
  ID_NOTA_FISCAL    NUMBER(15) PRIMARY KEY,
  CODIGO_EMPRESA    NUMBER(4),
  NUMERO_DOCUMENTO  NUMBER(10),
  SERIE             VARCHAR2(3),
  SITUACAO          VARCHAR2(1),
  VALOR_TOTAL       NUMBER(15,2),
  ID_INTEGRACAO_MONITORAMENTO  VARCHAR2(40)
);

-- The items of an electronic invoice.
CREATE TABLE IF NOT EXISTS KAVRO_NFE.ITEM_NOTA (
  ID_ITEM_NOTA                 NUMBER(15) PRIMARY KEY,
  ID_NOTA_FISCAL               NUMBER(15) NOT NULL,
  CODIGO_PRODUTO               VARCHAR2(15),
  DESCRICAO                    VARCHAR2(120),
  UNIDADE_MEDIDA               VARCHAR2(3),
  VALOR_UNITARIO               NUMBER(15,4),
  QUANTIDADE                   NUMBER(15,4),
  QUANTIDADE_VOLUMES           NUMBER(10),
  ID_INTEGRACAO_MONITORAMENTO  VARCHAR2(40)
);
CREATE INDEX IF NOT EXISTS KAVRO_NFE.ITEM_NOTA_NOTA ON ITEM_NOTA (ID_NOTA_FISCAL);
