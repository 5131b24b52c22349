-- Schema KAVRO_RH: tables come with the features that use them.

-- Employees; the drivers of the load records.
CREATE TABLE IF NOT EXISTS KAVRO_RH.FUNCIONARIO (
  CODIGO_FUNCIONARIO     NUMBER(10) PRIMARY KEY,
  NOME                   VARCHAR2(100),
  CPF                    VARCHAR2(14),
  ID_ENTIDADE            NUMBER(10),
  ID_MOTORISTA_TRAFEGUS  NUMBER(15),
  USERNAME                    VARCHAR2(30),   -- the employee's database user
  LIBERA_PEDIDO_SEM_SINTEGRA  NUMBER(1)       -- 1: may release orders without the registration check
);
