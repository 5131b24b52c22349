-- The layer's own objects on a server's database, which its SQL relies on
-- (ConexaoPostgres.h, instalaObjetosDoMotor). Run as one script; idempotent.
SELECT pg_advisory_xact_lock(74657);

-- The server session's identity. KAVRO_ABRE_SESSAO, which every connection
-- of the layer runs first, draws the session's id and keeps it in a
-- temporary table of the owner's, which lives exactly as long as the server
-- session and which no client can write, replace or outlive: the id is the
-- server's word, not a setting a client may change. A table of that name that
-- the owner did not make is never believed. Clients need no temporary objects
-- of their own, so they get none. The id is also left in the setting
-- kavro.sessao_id, which the session tables take as their rows' default: a
-- lookup per row costs nothing, and their views refuse a row whose id is not
-- the server's (ConexaoPostgres.cpp), so a changed setting writes nowhere.
DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database()); END $$;

CREATE SEQUENCE IF NOT EXISTS public.KAVRO_SQ_SESSAO;
REVOKE ALL ON SEQUENCE public.KAVRO_SQ_SESSAO FROM PUBLIC;
-- The sessions that registered, for the cleanup of those that died.
CREATE TABLE IF NOT EXISTS public.KAVRO_SESSOES (
  SESSAO_ID  BIGINT PRIMARY KEY,
  PID        INTEGER NOT NULL,
  ABERTA     TIMESTAMP NOT NULL DEFAULT localtimestamp
);
REVOKE ALL ON public.KAVRO_SESSOES FROM PUBLIC;
-- The session-private tables (Conexao::ddlTabelaSessao), which the cleanup
-- walks: the ERP's own, named when they are made, and nothing else.
CREATE TABLE IF NOT EXISTS public.KAVRO_TABELAS_SESSAO (
  ESQUEMA  TEXT NOT NULL,
  TABELA   TEXT NOT NULL,
  PRIMARY KEY (ESQUEMA, TABELA)
);
REVOKE ALL ON public.KAVRO_TABELAS_SESSAO FROM PUBLIC;

-- The id of the calling session, NULL before it registered. Its temporary
-- table is read only once it is known to be the one KAVRO_ABRE_SESSAO made:
-- an object of the client's by that name is never read with these rights.
CREATE OR REPLACE FUNCTION public.KAVRO_SESSAO_ID() RETURNS BIGINT
  LANGUAGE plpgsql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE v_tabela regclass := to_regclass('pg_temp.kavro_sessao');
BEGIN
  IF v_tabela IS NULL OR (SELECT pg_get_userbyid(c.relowner) FROM pg_class c
                           WHERE c.oid = v_tabela AND c.relkind = 'r') IS DISTINCT FROM current_user THEN
    RETURN NULL;
  END IF;
  RETURN (SELECT s.SESSAO_ID FROM pg_temp.kavro_sessao s LIMIT 1);
END $$;

-- Deletes the rows of these sessions from every session-private table, and
-- their registration.
CREATE OR REPLACE FUNCTION public.KAVRO_APAGA_SESSOES(p_sessoes BIGINT[]) RETURNS VOID
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE t record;
BEGIN
  IF p_sessoes IS NULL OR cardinality(p_sessoes) = 0 THEN RETURN; END IF;
  FOR t IN SELECT ESQUEMA, TABELA FROM public.KAVRO_TABELAS_SESSAO ORDER BY ESQUEMA, TABELA LOOP
    EXECUTE format('DELETE FROM %I.%I WHERE SESSAO_ID = ANY ($1)', t.ESQUEMA, t.TABELA) USING p_sessoes;
  END LOOP;
  DELETE FROM public.KAVRO_SESSOES WHERE SESSAO_ID = ANY (p_sessoes);
END $$;
REVOKE ALL ON FUNCTION public.KAVRO_APAGA_SESSOES(BIGINT[]) FROM PUBLIC;

-- The sessions that died: their server process is gone, or a newer session
-- has their process id.
CREATE OR REPLACE FUNCTION public.KAVRO_SESSOES_MORTAS() RETURNS BIGINT[]
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT COALESCE(array_agg(s.SESSAO_ID), '{}') FROM public.KAVRO_SESSOES s
   WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = s.PID)
      OR (s.PID = pg_backend_pid() AND s.SESSAO_ID IS DISTINCT FROM public.KAVRO_SESSAO_ID()) $$;
REVOKE ALL ON FUNCTION public.KAVRO_SESSOES_MORTAS() FROM PUBLIC;

-- Registers the calling session (once; later calls answer its id) and clears
-- what sessions that died left behind.
CREATE OR REPLACE FUNCTION public.KAVRO_ABRE_SESSAO() RETURNS BIGINT
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE v_id BIGINT;
BEGIN
  IF to_regclass('pg_temp.kavro_sessao') IS NOT NULL THEN
    v_id := public.KAVRO_SESSAO_ID();
    IF v_id IS NULL THEN
      RAISE EXCEPTION USING
        MESSAGE = 'A sessão tem um objeto temporário kavro_sessao que não é do banco de dados: ela não pode ser aberta.';
    END IF;
    PERFORM set_config('kavro.sessao_id', v_id::text, false);
    RETURN v_id;
  END IF;
  v_id := pg_catalog.nextval('public.KAVRO_SQ_SESSAO'::regclass);
  CREATE TEMP TABLE kavro_sessao (SESSAO_ID BIGINT NOT NULL);
  INSERT INTO pg_temp.kavro_sessao (SESSAO_ID) VALUES (v_id);
  PERFORM set_config('kavro.sessao_id', v_id::text, false);
  PERFORM public.KAVRO_APAGA_SESSOES(public.KAVRO_SESSOES_MORTAS());
  INSERT INTO public.KAVRO_SESSOES (SESSAO_ID, PID) VALUES (v_id, pg_backend_pid());
  RETURN v_id;
END $$;

-- The calling session's rows of the session-private tables, and those that
-- sessions that died left: run when a connection closes.
DROP FUNCTION IF EXISTS public.KAVRO_LIMPA_SESSAO(BIGINT);
CREATE OR REPLACE FUNCTION public.KAVRO_LIMPA_SESSAO() RETURNS VOID
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE v_id BIGINT := public.KAVRO_SESSAO_ID();
BEGIN
  PERFORM public.KAVRO_APAGA_SESSOES(public.KAVRO_SESSOES_MORTAS() || CASE WHEN v_id IS NULL THEN '{}'::BIGINT[]
                                                                            ELSE ARRAY[v_id] END);
END $$;

-- The embedded engine's date modifiers ('start of day', '+1 day', '-2 days',
-- '+120 minutes', ...) on a date-time.
CREATE OR REPLACE FUNCTION KAVRO_MODIFICA_DATA(t TIMESTAMP, modificadores TEXT[]) RETURNS TIMESTAMP(0)
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE m TEXT; partes TEXT[];
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  FOREACH m IN ARRAY modificadores LOOP
    m := lower(trim(m));
    IF m = 'start of day' THEN t := date_trunc('day', t);
    ELSIF m = 'start of month' THEN t := date_trunc('month', t);
    ELSIF m = 'start of year' THEN t := date_trunc('year', t);
    ELSE
      partes := regexp_match(m, '^([+-]?[0-9]+(\.[0-9]*)?)\s*(second|minute|hour|day|month|year)s?$');
      IF partes IS NULL THEN RETURN NULL; END IF;
      t := t + (partes[1] || ' ' || partes[3])::interval;
    END IF;
  END LOOP;
  RETURN t;
END $$;

CREATE OR REPLACE FUNCTION KAVRO_DATA_DE_TEXTO(t TEXT) RETURNS TIMESTAMP LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF t IS NULL OR t !~ '^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?$' THEN RETURN NULL; END IF;
  RETURN t::timestamp;
EXCEPTION WHEN OTHERS THEN RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION datetime(t TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE SQL IMMUTABLE
  AS $$ SELECT KAVRO_MODIFICA_DATA(t, '{}') $$;
CREATE OR REPLACE FUNCTION datetime(t TIMESTAMP, VARIADIC modificadores TEXT[]) RETURNS TIMESTAMP(0)
  LANGUAGE SQL IMMUTABLE AS $$ SELECT KAVRO_MODIFICA_DATA(t, modificadores) $$;
CREATE OR REPLACE FUNCTION datetime(t TEXT, VARIADIC modificadores TEXT[]) RETURNS TIMESTAMP(0)
  LANGUAGE SQL IMMUTABLE AS $$ SELECT KAVRO_MODIFICA_DATA(KAVRO_DATA_DE_TEXTO(t), modificadores) $$;

-- strftime's format (%Y %m %d %H %M %S %j %%) as to_char's, all else quoted:
-- the statement's format is turned once, when the statement is planned, and
-- each row is one to_char (strftime is inlined, so it is as stable as to_char).
CREATE OR REPLACE FUNCTION KAVRO_FORMATO_DATA(formato TEXT) RETURNS TEXT LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE r TEXT := ''; i INT := 1; c TEXT;
BEGIN
  IF formato IS NULL THEN RETURN NULL; END IF;
  WHILE i <= length(formato) LOOP
    c := substr(formato, i, 1);
    IF c = '%' AND i < length(formato) THEN
      i := i + 1;
      c := substr(formato, i, 1);
      r := r || CASE c WHEN 'Y' THEN 'YYYY' WHEN 'm' THEN 'MM' WHEN 'd' THEN 'DD' WHEN 'H' THEN 'HH24' WHEN 'M' THEN 'MI'
                       WHEN 'S' THEN 'SS' WHEN 'j' THEN 'DDD' WHEN '%' THEN '"%"' ELSE '"%' || c || '"' END;
    ELSE
      r := r || '"' || CASE WHEN c IN ('"', '\') THEN '\' || c ELSE c END || '"';
    END IF;
    i := i + 1;
  END LOOP;
  RETURN CASE WHEN r = '' THEN '""' ELSE r END;  -- an empty format: to_char would give NULL
END $$;

CREATE OR REPLACE FUNCTION strftime(formato TEXT, t TIMESTAMP) RETURNS TEXT LANGUAGE SQL STABLE
  AS $$ SELECT to_char(t, KAVRO_FORMATO_DATA(formato)) $$;
CREATE OR REPLACE FUNCTION strftime(formato TEXT, t TIMESTAMP, VARIADIC modificadores TEXT[]) RETURNS TEXT
  LANGUAGE SQL STABLE AS $$ SELECT to_char(KAVRO_MODIFICA_DATA(t, modificadores), KAVRO_FORMATO_DATA(formato)) $$;
CREATE OR REPLACE FUNCTION strftime(formato TEXT, t TEXT) RETURNS TEXT LANGUAGE SQL STABLE
  AS $$ SELECT to_char(KAVRO_DATA_DE_TEXTO(t), KAVRO_FORMATO_DATA(formato)) $$;
CREATE OR REPLACE FUNCTION strftime(formato TEXT, t TEXT, VARIADIC modificadores TEXT[]) RETURNS TEXT
  LANGUAGE SQL STABLE
  AS $$ SELECT to_char(KAVRO_MODIFICA_DATA(KAVRO_DATA_DE_TEXTO(t), modificadores), KAVRO_FORMATO_DATA(formato)) $$;

-- printf('%.Nf', x): x with N decimals (a missing value as 0, as the embedded
-- engine writes it). N is read when the statement is planned, as above.
CREATE OR REPLACE FUNCTION KAVRO_CASAS_PRINTF(formato TEXT) RETURNS INTEGER LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE casas TEXT[];
BEGIN
  casas := regexp_match(formato, '^%\.([0-9]+)f$');
  IF casas IS NULL THEN RAISE EXCEPTION 'printf: formato não suportado: %', formato; END IF;
  RETURN casas[1]::int;
END $$;
CREATE OR REPLACE FUNCTION printf(formato TEXT, v NUMERIC) RETURNS TEXT LANGUAGE SQL IMMUTABLE
  AS $$ SELECT round(coalesce(v, 0), KAVRO_CASAS_PRINTF(formato))::text $$;
CREATE OR REPLACE FUNCTION printf(formato TEXT, v DOUBLE PRECISION) RETURNS TEXT LANGUAGE SQL IMMUTABLE
  AS $$ SELECT printf(formato, v::numeric) $$;

-- SUBSTR as the embedded engine reads it (the layer writes it KAVRO_SUBSTR
-- for the server): a negative start counts from the end of the text.
CREATE OR REPLACE FUNCTION KAVRO_SUBSTR(texto TEXT, inicio NUMERIC) RETURNS TEXT LANGUAGE SQL IMMUTABLE
  AS $$ SELECT substr(texto, (CASE WHEN inicio < 0 THEN length(texto) + inicio + 1 ELSE inicio END)::integer) $$;
CREATE OR REPLACE FUNCTION KAVRO_SUBSTR(texto TEXT, inicio NUMERIC, quantos NUMERIC) RETURNS TEXT
  LANGUAGE SQL IMMUTABLE AS $$
  SELECT substr(texto, (CASE WHEN inicio < 0 THEN length(texto) + inicio + 1 ELSE inicio END)::integer,
                quantos::integer) $$;

CREATE OR REPLACE FUNCTION instr(texto TEXT, procurado TEXT) RETURNS INTEGER LANGUAGE SQL IMMUTABLE
  AS $$ SELECT strpos(texto, procurado) $$;
CREATE OR REPLACE FUNCTION round(v DOUBLE PRECISION, casas INTEGER) RETURNS DOUBLE PRECISION
  LANGUAGE SQL IMMUTABLE AS $$ SELECT round(v::numeric, casas)::double precision $$;
