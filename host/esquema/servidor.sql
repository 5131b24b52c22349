-- The host's database objects on a PostgreSQL server: what the embedded
-- engine gets from principal.sql and from the functions the host registers
-- on each SQLite connection (FuncoesHost.cpp), here as the server's own. The
-- module calls them by the same names; the session's state (current company,
-- language settings, the application role) lives with the server session.
-- Installed with the schema, before the schemas' tables (the bodies that
-- read them are checked when they run).
SET check_function_bodies = off;

-- The server clock, moved by the seconds the host gives each session
-- (kavro.deslocamento_relogio, the tests' offset) or stopped where a test
-- stops it (kavro.relogio_fixo): one value per statement, as the server's SYSDATE.
CREATE OR REPLACE FUNCTION "SYSDATE"() RETURNS TIMESTAMP(0) LANGUAGE SQL STABLE
  AS $$ SELECT (COALESCE(NULLIF(trim(current_setting('kavro.relogio_fixo', true)), '')::timestamp,
                         statement_timestamp()::timestamp)
                + make_interval(secs => COALESCE(NULLIF(current_setting('kavro.deslocamento_relogio', true), '')::bigint, 0)))::timestamp(0) $$;
CREATE OR REPLACE FUNCTION "USER"() RETURNS TEXT LANGUAGE SQL STABLE AS $$ SELECT current_user::text $$;
CREATE OR REPLACE FUNCTION "UID"() RETURNS BIGINT LANGUAGE SQL STABLE
  AS $$ SELECT oid::bigint FROM pg_roles WHERE rolname = current_user $$;

CREATE OR REPLACE VIEW DUAL AS
  SELECT 'X'::VARCHAR(1) AS DUMMY, "SYSDATE"() AS SYSDATE, "USER"() AS "USER", "UID"() AS UID;

CREATE OR REPLACE FUNCTION NVL(a ANYCOMPATIBLE, b ANYCOMPATIBLE) RETURNS ANYCOMPATIBLE LANGUAGE SQL IMMUTABLE
  AS $$ SELECT COALESCE(a, b) $$;

-- NEXTVAL(name) and NEXTVAL(name, n) (a statement that draws n values, one a
-- row, says so): the sequences of the ERP's schemas are the owner's, and a
-- client draws from them only here, once its session enabled the application
-- role. They stand before the server's nextval(regclass) for a name given as
-- text. A draw per row pays for two lookups by key and no more: the owner's
-- temporary table that "KAVRO.SET_ROLE" makes only once the password was
-- right (a table of that name the owner did not make is never believed), and
-- the sequence, which must be the owner's and in the ERP's schemas (the
-- layer's own are in public).
CREATE OR REPLACE FUNCTION public.NEXTVAL(nome TEXT) RETURNS BIGINT
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  v_sequencia regclass := nome::regclass;
  v_tabela regclass := to_regclass('pg_temp.kavro_papel_ativo');
BEGIN
  IF (v_tabela IS NULL OR NOT EXISTS (SELECT FROM pg_class c WHERE c.oid = v_tabela AND c.relkind = 'r'
                                       AND pg_get_userbyid(c.relowner) = current_user))
     AND NOT pg_has_role(session_user, current_user, 'MEMBER') THEN
    RAISE EXCEPTION USING ERRCODE = '42501',
      MESSAGE = 'ORA-01031: privilégios insuficientes (a sessão não habilitou a função KAVRO_USER)';
  END IF;
  IF NOT EXISTS (SELECT FROM pg_class c WHERE c.oid = v_sequencia AND c.relkind = 'S'
                  AND pg_get_userbyid(c.relowner) = current_user AND c.relnamespace <> 'public'::regnamespace) THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-02289: a sequência não existe';
  END IF;
  RETURN pg_catalog.nextval(v_sequencia);
END $$;
CREATE OR REPLACE FUNCTION public.NEXTVAL(nome TEXT, quantos BIGINT) RETURNS BIGINT LANGUAGE SQL VOLATILE
  AS $$ SELECT public.NEXTVAL(nome) $$;

-- SYS_CONTEXT('USERENV', parameter); an unknown parameter fails as the original server's.
CREATE OR REPLACE FUNCTION SYS_CONTEXT(espaco TEXT, parametro TEXT) RETURNS TEXT LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF upper(espaco) <> 'USERENV' THEN RAISE EXCEPTION USING MESSAGE = 'ORA-02003: parâmetro USERENV inválido'; END IF;
  CASE upper(parametro)
    WHEN 'DB_NAME' THEN RETURN current_database();
    WHEN 'SERVER_HOST', 'HOST' THEN RETURN COALESCE(host(inet_server_addr()), 'localhost');
    WHEN 'OS_USER' THEN RETURN COALESCE(NULLIF(current_setting('kavro.usuario_so', true), ''), session_user::text);
    WHEN 'SESSION_USER' THEN RETURN upper(session_user::text);
    ELSE RAISE EXCEPTION USING MESSAGE = 'ORA-02003: parâmetro USERENV inválido';
  END CASE;
END $$;

-- The session's current company.
CREATE OR REPLACE FUNCTION "KAVRO.PKG_KAVRO.GET_EMPRESA"() RETURNS BIGINT LANGUAGE SQL STABLE
  AS $$ SELECT NULLIF(current_setting('kavro.empresa', true), '')::bigint $$;
CREATE OR REPLACE FUNCTION "KAVRO.PKG_KAVRO.SET_EMPRESA"(empresa NUMERIC) RETURNS VOID LANGUAGE plpgsql AS $$
BEGIN
  IF empresa IS NULL THEN RAISE EXCEPTION USING MESSAGE = 'ORA-20001: Empresa não informada.'; END IF;
  PERFORM set_config('kavro.empresa', trunc(empresa)::bigint::text, false);
END $$;
CREATE OR REPLACE FUNCTION "KAVRO.SET_NLS_PARAMETERS"() RETURNS VOID LANGUAGE SQL
  AS $$ SELECT set_config('kavro.nls_definido', '1', false); SELECT NULL::void $$;
CREATE OR REPLACE FUNCTION "KAVRO.NLS_DEFINIDO"() RETURNS INTEGER LANGUAGE SQL STABLE
  AS $$ SELECT CASE WHEN current_setting('kavro.nls_definido', true) = '1' THEN 1 ELSE 0 END $$;

-- The application role KAVRO_USER, enabled with its password: the server
-- keeps a salted digest of it (the install step writes it), never the
-- password. A session that gave the password holds a temporary table of the
-- owner's naming the role: the server's record of that session, which no
-- client can write or outlive (clients hold no temporary objects of their own,
-- and a table of that name the owner did not make is never believed). What
-- the clerks' group may do on every table passes through it (direitos.sql).
CREATE TABLE IF NOT EXISTS public.KAVRO_PAPEL_APLICACAO (
  PAPEL      VARCHAR(30) PRIMARY KEY,
  SAL        TEXT NOT NULL,
  RESUMO     TEXT NOT NULL,
  ITERACOES  INTEGER NOT NULL
);
REVOKE ALL ON public.KAVRO_PAPEL_APLICACAO FROM PUBLIC;

CREATE OR REPLACE FUNCTION public.KAVRO_RESUMO_SENHA(senha TEXT, sal TEXT, iteracoes BIGINT) RETURNS TEXT
  LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE r BYTEA := sha256(convert_to(sal || senha, 'UTF8'));
BEGIN
  FOR i IN 2..iteracoes LOOP r := sha256(r || convert_to(sal, 'UTF8')); END LOOP;
  RETURN encode(r, 'hex');
END $$;

-- 1 when the calling session enabled KAVRO_USER. Its temporary table is
-- read only once it is known to be the one "KAVRO.SET_ROLE" made: an object
-- of the client's by that name is never read with these rights.
CREATE OR REPLACE FUNCTION public."KAVRO.PAPEL_ATIVO"() RETURNS INTEGER
  LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE v_tabela regclass := to_regclass('pg_temp.kavro_papel_ativo');
BEGIN
  IF v_tabela IS NULL OR (SELECT pg_get_userbyid(c.relowner) FROM pg_class c
                           WHERE c.oid = v_tabela AND c.relkind = 'r') IS DISTINCT FROM current_user THEN
    RETURN 0;
  END IF;
  RETURN CASE WHEN EXISTS (SELECT 1 FROM pg_temp.kavro_papel_ativo p WHERE p.PAPEL = 'KAVRO_USER') THEN 1 ELSE 0 END;
END $$;

CREATE OR REPLACE FUNCTION public."KAVRO.SET_ROLE"(p_papel TEXT, p_senha TEXT) RETURNS VOID
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE p public.KAVRO_PAPEL_APLICACAO%ROWTYPE; v_tabela regclass;
BEGIN
  SELECT * INTO p FROM public.KAVRO_PAPEL_APLICACAO WHERE PAPEL = upper(p_papel);
  IF NOT FOUND THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01919: a função não existe'; END IF;
  IF p_senha IS NULL OR public.KAVRO_RESUMO_SENHA(p_senha, p.SAL, p.ITERACOES) <> p.RESUMO THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01979: senha inválida ou ausente para a função KAVRO_USER';
  END IF;
  v_tabela := to_regclass('pg_temp.kavro_papel_ativo');
  IF v_tabela IS NULL THEN
    CREATE TEMP TABLE kavro_papel_ativo (PAPEL VARCHAR(30) PRIMARY KEY);
  ELSIF (SELECT pg_get_userbyid(c.relowner) FROM pg_class c
          WHERE c.oid = v_tabela AND c.relkind = 'r') IS DISTINCT FROM current_user THEN
    RAISE EXCEPTION USING MESSAGE = 'A sessão tem um objeto temporário kavro_papel_ativo que não é do banco de dados: a função KAVRO_USER não pode ser habilitada.';
  END IF;
  INSERT INTO pg_temp.kavro_papel_ativo (PAPEL) VALUES (p.PAPEL) ON CONFLICT DO NOTHING;
END $$;

-- The user-facing text of an error message (the host's error package).
CREATE OR REPLACE FUNCTION "KAVRO.PKG_ERRO.mensagem_erro"(mensagem TEXT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE primeira TEXT := trim(split_part(COALESCE(mensagem, ''), E'\n', 1)); m TEXT[];
BEGIN
  m := regexp_match(primeira, '^ORA-20\d{3}:\s*(.*)$');
  IF m IS NOT NULL THEN RETURN m[1]; END IF;
  IF primeira LIKE '%ORA-00001%' OR primeira LIKE '%UNIQUE constraint failed%'
     OR primeira LIKE '%duplicate key value violates unique constraint%' THEN
    RETURN 'Registro já cadastrado. Verifique os dados informados.';
  END IF;
  IF primeira LIKE '%ORA-02292%' OR primeira LIKE '%FOREIGN KEY constraint failed%'
     OR primeira LIKE '%violates foreign key constraint%' THEN
    RETURN 'O registro possui dependências e não pode ser alterado ou excluído.';
  END IF;
  m := regexp_match(primeira, 'NOT NULL constraint failed: ([\w.]+)');
  IF m IS NOT NULL THEN RETURN 'Campo obrigatório não informado: ' || m[1] || '.'; END IF;
  m := regexp_match(primeira, 'null value in column "(\w+)" of relation "(\w+)" violates not-null constraint');
  IF m IS NOT NULL THEN RETURN 'Campo obrigatório não informado: ' || upper(m[2]) || '.' || upper(m[1]) || '.'; END IF;
  IF primeira LIKE '%ORA-03113%' OR primeira LIKE '%ORA-03114%' THEN
    RETURN 'A conexão com o banco de dados foi perdida.';
  END IF;
  RETURN primeira;
END $$;

-- 1 when the session's user may work with the company: a row of
-- KAVRO.PERMISSAO_USUARIO_EMPRESA decides, no row allows.
CREATE OR REPLACE FUNCTION "KAVRO.PERMISSAO_EMPRESA"(empresa NUMERIC) RETURNS INTEGER LANGUAGE SQL STABLE AS $$
  SELECT COALESCE((SELECT CASE WHEN PERMITE = 1 THEN 1 ELSE 0 END FROM KAVRO.PERMISSAO_USUARIO_EMPRESA
                   WHERE USUARIO = upper(current_user::text) AND CODIGO_EMPRESA = empresa), 1) $$;

-- The digits of a text, in order; NULL stays NULL and a text without digits
-- gives NULL (the original server's empty text).
CREATE OR REPLACE FUNCTION "KAVRO.SO_NUMERO"(texto TEXT) RETURNS TEXT LANGUAGE SQL IMMUTABLE PARALLEL SAFE
  AS $$ SELECT NULLIF(regexp_replace(texto, '[^0-9]', '', 'g'), '') $$;

-- The entity's first phone as stored, of the given type (any type when NULL).
CREATE OR REPLACE FUNCTION "KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE"(entidade NUMERIC, tipo TEXT) RETURNS TEXT
  LANGUAGE SQL STABLE AS $$
  SELECT TELEFONE FROM KAVRO_VEN.ENTIDADE_TELEFONE WHERE ID_ENTIDADE = entidade
    AND (tipo IS NULL OR TIPO_TELEFONE = tipo) ORDER BY ORDEM LIMIT 1 $$;

-- AJUSTA_SEQUENCIA_PEDIDOS(romaneio): numbers the load record's orders 1, 2,
-- ... in PEDIDO.ORDEM_CARREGAMENTO, following the loading order the last
-- route import gave each one (the order's own when no import row names it;
-- orders with neither last), ties by order number. Only the orders whose
-- place changes are written.
CREATE OR REPLACE FUNCTION "KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS"(romaneio NUMERIC) RETURNS VOID
  LANGUAGE SQL AS $$
  WITH ordem AS (
    SELECT P.SEQUENCIAL_PEDIDO, P.ORDEM_CARREGAMENTO AS atual,
           COALESCE((SELECT R.ORDEM_CARREGAMENTO FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R
                     WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
                     ORDER BY R.ID_RETORNO_ROTEIRIZADOR_PEDIDO DESC LIMIT 1), P.ORDEM_CARREGAMENTO) AS chave
    FROM KAVRO_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = romaneio),
  numerada AS (
    SELECT SEQUENCIAL_PEDIDO, atual, row_number() OVER (ORDER BY chave NULLS LAST, SEQUENCIAL_PEDIDO) AS n FROM ordem)
  UPDATE KAVRO_VEN.PEDIDO P SET ORDEM_CARREGAMENTO = N.n FROM numerada N
   WHERE P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND N.atual IS DISTINCT FROM N.n;
  SELECT NULL::void $$;

-- DESFAZER_ROTEIRIZADOS(id_retorno): takes back what the route imports wrote
-- for the return: its load records (those of its orders and those that name
-- the return), their trip expenses and inconsistency rows, the orders'
-- assignment, the return's order rows and the return itself. A load record
-- already shipped refuses the undo: the return stays and its
-- INCONSISTENCIAS says why. Runs in the caller's transaction.
CREATE OR REPLACE FUNCTION "KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS"(p_retorno NUMERIC) RETURNS VOID
  LANGUAGE plpgsql AS $$
DECLARE v_romaneios BIGINT[]; v_expedido BIGINT;
BEGIN
  SELECT array_agg(DISTINCT r) INTO v_romaneios FROM (
    SELECT P.SEQUENCIAL_ROMANEIO AS r FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP
      ON RP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO WHERE RP.ID_RETORNO_ROTEIRIZADOR = p_retorno
    UNION SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO WHERE ID_RETORNO_ROTEIRIZADOR = p_retorno) t
   WHERE r IS NOT NULL;
  v_romaneios := COALESCE(v_romaneios, '{}');
  SELECT MIN(SEQUENCIAL_ROMANEIO) INTO v_expedido FROM KAVRO_VEN.ROMANEIO
   WHERE EXPEDIDO = 1 AND SEQUENCIAL_ROMANEIO = ANY (v_romaneios);
  IF v_expedido IS NOT NULL THEN
    UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR
       SET INCONSISTENCIAS = 'Romaneio ' || v_expedido || ' já expedido, a rota não pode ser desfeita.'
     WHERE ID_RETORNO_ROTEIRIZADOR = p_retorno;
    RETURN;
  END IF;
  DELETE FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA WHERE SEQUENCIAL_CONTROLE IN (SELECT SEQUENCIAL_CONTROLE
    FROM KAVRO_FRO.LANCAMENTO_DESPESA WHERE SEQUENCIAL_ROMANEIO = ANY (v_romaneios));
  DELETE FROM KAVRO_FRO.LANCAMENTO_DESPESA WHERE SEQUENCIAL_ROMANEIO = ANY (v_romaneios);
  DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS WHERE SEQUENCIAL_ROMANEIO = ANY (v_romaneios);
  DELETE FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = ANY (v_romaneios);
  UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, USUARIO_INCLUSAO_ROMANEIO = NULL,
         DATA_INCLUSAO_ROMANEIO = NULL, ORDEM_CARREGAMENTO = NULL, ORDEM_ENTREGA = NULL,
         ROTA_MONITORAMENTO_ID = NULL, ROTA_MONITORAMENTO_CODIGO = NULL, ROTA_MONITORAMENTO_POI = NULL
   WHERE SEQUENCIAL_PEDIDO IN (SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO
                               WHERE ID_RETORNO_ROTEIRIZADOR = p_retorno)
     AND SEQUENCIAL_ROMANEIO NOT IN (SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO);
  DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO WHERE ID_RETORNO_ROTEIRIZADOR = p_retorno;
  DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = p_retorno;
END $$;

RESET check_function_bodies;
