-- The layer's own objects on a server's database, which its SQL relies on
-- (ConexaoPostgres.h, instalaObjetosDoMotor). Run as one script; idempotent.
SELECT pg_advisory_xact_lock(74657);
CREATE OR REPLACE FUNCTION KAVRO_SESSAO_ID() RETURNS BIGINT LANGUAGE SQL STABLE PARALLEL SAFE
  AS $$ SELECT current_setting('kavro.sessao_id')::bigint $$;

-- The rows a closing session leaves in the session-private tables.
CREATE OR REPLACE FUNCTION KAVRO_LIMPA_SESSAO(p_sessao BIGINT) RETURNS VOID LANGUAGE plpgsql AS $$
DECLARE t record;
BEGIN
  FOR t IN SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
           JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'sessao_id' AND NOT a.attisdropped
           WHERE c.relkind = 'r' AND c.relname LIKE '%\_sessao' LOOP
    EXECUTE format('DELETE FROM %I.%I WHERE sessao_id = $1', t.nspname, t.relname) USING p_sessao;
  END LOOP;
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
