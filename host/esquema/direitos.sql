-- What the clerks' group KAVRO_USUARIOS may do on a PostgreSQL server: what
-- the module's statements need and nothing more, and all of it only in a
-- session that enabled the application role KAVRO_USER with its password
-- ("KAVRO.SET_ROLE"): every table of the ERP's schemas has a policy that lets
-- a client's statement see or write its rows only then, and the sequences are
-- drawn only through NEXTVAL, which checks the same. The owner, who installs,
-- is bound by none of it. Run by the install step after the schemas' tables,
-- as the owner; idempotent, and it takes back what an older install gave.

DO $$
DECLARE e record; t record;
BEGIN
  -- The ERP's schemas are the owner's own (the layer's objects are in public).
  FOR e IN SELECT n.nspname FROM pg_namespace n
            WHERE n.nspowner = (SELECT oid FROM pg_roles WHERE rolname = current_user)
              AND n.nspname <> 'public' AND n.nspname NOT LIKE 'pg\_%' LOOP
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, KAVRO_USUARIOS', e.nspname);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC, KAVRO_USUARIOS', e.nspname);
    EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', e.nspname);
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO KAVRO_USUARIOS', e.nspname);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO KAVRO_USUARIOS', e.nspname);
    FOR t IN SELECT c.relname FROM pg_class c WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = e.nspname)
                AND c.relkind IN ('r', 'p') LOOP
      EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', e.nspname, t.relname);
      EXECUTE format('DROP POLICY IF EXISTS kavro_papel_aplicacao ON %I.%I', e.nspname, t.relname);
      EXECUTE format('CREATE POLICY kavro_papel_aplicacao ON %I.%I USING ((SELECT public."KAVRO.PAPEL_ATIVO"()) = 1) '
                     'WITH CHECK ((SELECT public."KAVRO.PAPEL_ATIVO"()) = 1)', e.nspname, t.relname);
    END LOOP;
    -- A view reads its tables with the rights and the policies of who reads
    -- it, but for the session-private views, whose base tables are the
    -- owner's alone.
    FOR t IN SELECT c.relname FROM pg_class c WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = e.nspname)
                AND c.relkind = 'v' AND NOT EXISTS (SELECT 1 FROM public.KAVRO_TABELAS_SESSAO s
                                                    WHERE s.ESQUEMA = e.nspname AND s.TABELA = c.relname || '_sessao') LOOP
      EXECUTE format('ALTER VIEW %I.%I SET (security_invoker = true)', e.nspname, t.relname);
    END LOOP;
  END LOOP;
  -- A session-private table is reached through its view only.
  FOR t IN SELECT ESQUEMA, TABELA FROM public.KAVRO_TABELAS_SESSAO LOOP
    EXECUTE format('REVOKE ALL ON %I.%I FROM PUBLIC, KAVRO_USUARIOS', t.ESQUEMA, t.TABELA);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I.%I TO KAVRO_USUARIOS', t.ESQUEMA,
                   substr(t.TABELA, 1, length(t.TABELA) - length('_sessao')));
  END LOOP;
END $$;

-- What the module writes, table by table (the rest it only reads).
GRANT INSERT, DELETE ON KAVRO.CACHE_CADASTRO TO KAVRO_USUARIOS;
GRANT INSERT ON KAVRO_FIN.CEP TO KAVRO_USUARIOS;
GRANT INSERT ON KAVRO_FIN.CIDADE TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_FIN.CLIENTE TO KAVRO_USUARIOS;
GRANT INSERT ON KAVRO_FIN.HISTORICO_BLOQUEIO_CLIENTE TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_FIN.LOCAL_ENTREGA TO KAVRO_USUARIOS;
GRANT INSERT ON KAVRO_FIN.OCORRENCIA_CLIENTE TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_FIN.TIPO_CLIENTE TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_FRO.EQUIPAMENTO TO KAVRO_USUARIOS;
GRANT INSERT, UPDATE, DELETE ON KAVRO_FRO.ITEM_LANCAMENTO_DESPESA TO KAVRO_USUARIOS;
GRANT INSERT, UPDATE, DELETE ON KAVRO_FRO.LANCAMENTO_DESPESA TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_FRO.PROPRIETARIO TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_FRO.TIPO_FROTA TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_MAT.INTEGRACAO_API TO KAVRO_USUARIOS;
GRANT INSERT, DELETE ON KAVRO_MAT.INTEGRACAO_INTENCAO TO KAVRO_USUARIOS;
GRANT INSERT ON KAVRO_MAT.INTEGRACAO_LOG TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_MAT.INTEGRACAO_RECURSO TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_NFE.ITEM_NOTA TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_NFE.NOTA_FISCAL TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_RH.FUNCIONARIO TO KAVRO_USUARIOS;
GRANT INSERT, UPDATE ON KAVRO_VEN.CLIENTE_INTEGRACAO TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_VEN.ITEM_PEDIDO TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_VEN.PEDIDO TO KAVRO_USUARIOS;
GRANT INSERT, UPDATE ON KAVRO_VEN.PEDIDO_INTEGRACAO TO KAVRO_USUARIOS;
GRANT UPDATE ON KAVRO_VEN.PRODUTO TO KAVRO_USUARIOS;
GRANT INSERT, UPDATE, DELETE ON KAVRO_VEN.RETORNO_ROTEIRIZADOR TO KAVRO_USUARIOS;
GRANT INSERT, DELETE ON KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS TO KAVRO_USUARIOS;
GRANT INSERT, DELETE ON KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO TO KAVRO_USUARIOS;
GRANT INSERT, UPDATE, DELETE ON KAVRO_VEN.ROMANEIO TO KAVRO_USUARIOS;

-- The host's objects in public: its view, and the functions that act for the
-- owner, which only the clerks may call.
REVOKE ALL ON DUAL FROM PUBLIC;
GRANT SELECT ON DUAL TO KAVRO_USUARIOS;
REVOKE ALL ON FUNCTION public."KAVRO.SET_ROLE"(TEXT, TEXT) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public."KAVRO.SET_ROLE"(TEXT, TEXT) TO KAVRO_USUARIOS;
REVOKE ALL ON FUNCTION public."KAVRO.PAPEL_ATIVO"() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public."KAVRO.PAPEL_ATIVO"() TO KAVRO_USUARIOS;
REVOKE ALL ON FUNCTION public.NEXTVAL(TEXT) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.NEXTVAL(TEXT) TO KAVRO_USUARIOS;
