-- Objects of the main database: the one-row DUAL with the server's session
-- values. Its SEQUENCIA, like each schema's, is the host's (BancoHost.cpp).
CREATE TABLE IF NOT EXISTS DUAL_BASE (DUMMY VARCHAR2(1) NOT NULL);
INSERT INTO DUAL_BASE (DUMMY) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL_BASE);
CREATE VIEW IF NOT EXISTS DUAL AS
  SELECT DUMMY,
         "SYSDATE"() AS SYSDATE,
         "USER"() AS USER,
         "UID"() AS UID
  FROM DUAL_BASE;

-- The server's accounts (host/ContasBanco): a salted digest of each
-- password, never the password; a locked account refuses every login.
CREATE TABLE IF NOT EXISTS CONTA_BANCO (
  USUARIO       VARCHAR2(30) PRIMARY KEY,   -- upper case
  SAL           BLOB NOT NULL,
  RESUMO_SENHA  BLOB NOT NULL,
  ITERACOES     NUMBER NOT NULL,
  BLOQUEADA     NUMBER(1) NOT NULL DEFAULT 0
);
