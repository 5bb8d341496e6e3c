-- KAVRO R213 on a PostgreSQL server: the suite's routines and the role KAVRO_USER
-- (Oracle's value functions: postgres_oracle.sql). The tables, keys and indexes
-- come from schema.sql, which the loader places in the suite's schemas
-- (kavro, kavro_fis, kavro_ven, kavro_pcp, kavro_pec). Run as kavro_owner,
-- which owns everything here; sessions reach it through kavro_user.
--
-- Session settings (language, company) live in the session's own
-- configuration values kavro.*, which last as long as the session.

-- KAVRO.SET_NLS_PARAMETERS: day-first dates, comma decimals.
CREATE FUNCTION kavro.set_nls_parameters() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('kavro.nls_date_format', 'DD/MM/RR', false);
  PERFORM set_config('kavro.nls_numeric_characters', ',.', false);
END $$;

-- KAVRO.PKG_KAVRO.SET_EMPRESA / Get_Empresa: the session's company.
CREATE FUNCTION kavro.pkg_kavro_set_empresa(codigo numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('kavro.empresa', coalesce(codigo::text, ''), false);
END $$;

CREATE FUNCTION kavro.pkg_kavro_get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('kavro.empresa', true), '')::numeric
$$;

-- KAVRO.PERMISSAO_EMPRESA: 1 when the session's user may work with the company.
CREATE FUNCTION kavro.permissao_empresa(codigo numeric) RETURNS numeric
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, kavro, pg_temp AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kavro.permissao_usuario_empresa p
                            WHERE p.usuario = pg_catalog.upper(session_user::text) AND p.codigo_empresa = codigo)
              THEN 1 ELSE 0 END::numeric
$$;

-- KAVRO_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE: SIF in four digits, a
-- dash and the slaughter date as yyMMdd (SIF 1234 on 13/12/2026: 1234-261213).
-- STABLE as its to_char is: the planner inlines only a function whose body is
-- no more volatile than it says, and a call it cannot inline runs as a query
-- of its own on every row.
CREATE FUNCTION kavro_pcp.pkg_parametros_formata_cod_rastreabilidade(empresa numeric, sif numeric, data timestamp)
  RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN sif IS NULL OR data IS NULL THEN NULL
              WHEN trunc(sif) >= 0 THEN lpad(trunc(sif)::bigint::text, 4, '0')
              ELSE '-' || lpad((-trunc(sif))::bigint::text, 3, '0') END
         || '-' || to_char(data, 'YYMMDD')
$$;

-- The role KAVRO_USER. PostgreSQL has no password-protected roles: a session
-- enables the suite's role by proving that it knows the role password, without
-- ever sending it (challenge and response, as SCRAM-SHA-256 does for logins):
--
--   1. kavro.papel_desafio(role, client nonce) hands out the role's salt and
--      iteration count and a fresh server nonce, remembered in the session's
--      own (kavro_owner's) temporary table;
--   2. the client derives SaltedPassword = PBKDF2-HMAC-SHA-256(password, salt,
--      iterations), ClientKey = HMAC(SaltedPassword, 'Client Key') and answers
--      with ClientKey XOR HMAC(StoredKey, role,client nonce,server nonce);
--   3. kavro.papel_prova(server nonce, proof) forgets the nonce, checks
--      SHA-256(proof XOR HMAC(StoredKey, ...)) = StoredKey and on success
--      leaves the mark and answers HMAC(ServerKey, ...), which proves the
--      server to the client.
--
-- kavro.role_senha keeps StoredKey and ServerKey only, readable by kavro_owner
-- alone; a statement log or a capture shows a proof that is good for one
-- nonce of one session and never again. The mark is a temporary table of
-- kavro_owner in the session's own temporary schema: nothing a login can
-- create is owned by kavro_owner, and it dies with the session.
--
-- Every function here runs with a fixed search_path (pg_catalog first, the
-- session's temporary schema last) and names the catalogs it reads with
-- their schema, so nothing a login creates (temporary tables, functions,
-- operators, objects in a schema of its own, another search_path) can stand
-- in for them.
--
-- Guessing is slow: every failed proof costs 50 ms, a login is locked out
-- after 5 failures in a row (1 s, doubling up to an hour, since its last
-- failure), and after 20 failures in a row on one role every challenge for
-- that role waits (up to 2 s). Every challenge is written down (committed with
-- the nonce it hands out; a proof is accepted only for a nonce of an earlier,
-- committed transaction) and its proof marks it good or failed; a challenge
-- left without a mark (a failed proof rolled back) counts as failed after 30
-- s, and a login may have at most 16 such challenges open at once, so rolling
-- back wins an attacker nothing. Sessions of one login that enable the role at
-- the same time do not count against each other. Failures go to the server
-- log, by role and login; no password ever reaches the server.

CREATE TABLE kavro.role_senha (
  role             text PRIMARY KEY,
  iteracoes        integer NOT NULL CHECK (iteracoes >= 4096),
  sal              bytea NOT NULL,
  chave_armazenada bytea NOT NULL CHECK (length(chave_armazenada) = 32),
  chave_servidor   bytea NOT NULL CHECK (length(chave_servidor) = 32)
);

-- A secret of this database: the salt shown for a role that does not exist is
-- made from it, the same on every challenge, so a challenge does not tell
-- whether a role exists.
CREATE TABLE kavro.role_segredo (segredo bytea NOT NULL);
INSERT INTO kavro.role_segredo
  SELECT pg_catalog.decode(pg_catalog.replace(pg_catalog.gen_random_uuid()::text || pg_catalog.gen_random_uuid()::text, '-', ''), 'hex');

-- Every challenge: who asked, for which role, when, and what its proof gave
-- ('o' good, 'f' failed, null none yet).
CREATE TABLE kavro.role_tentativa (
  id        bigserial PRIMARY KEY,
  login     text NOT NULL,
  papel     text NOT NULL,
  emitido   timestamptz NOT NULL DEFAULT pg_catalog.clock_timestamp(),
  resultado "char"
);
CREATE INDEX role_tentativa_login ON kavro.role_tentativa (login, emitido);
CREATE INDEX role_tentativa_papel ON kavro.role_tentativa (papel, emitido);

CREATE FUNCTION kavro.papel_xor(a bytea, b bytea) RETURNS bytea
  LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  r bytea := a;
BEGIN
  FOR i IN 0 .. pg_catalog.length(a) - 1 LOOP
    r := pg_catalog.set_byte(r, i, pg_catalog.get_byte(a, i) # pg_catalog.get_byte(b, i));
  END LOOP;
  RETURN r;
END $$;

-- HMAC-SHA-256 (RFC 2104) of a key of at most 64 bytes.
CREATE FUNCTION kavro.papel_hmac(chave bytea, mensagem bytea) RETURNS bytea
  LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  k bytea := chave || pg_catalog.decode(pg_catalog.repeat('00', 64 - pg_catalog.length(chave)), 'hex');
BEGIN
  RETURN pg_catalog.sha256(kavro.papel_xor(k, pg_catalog.decode(pg_catalog.repeat('5c', 64), 'hex'))
         || pg_catalog.sha256(kavro.papel_xor(k, pg_catalog.decode(pg_catalog.repeat('36', 64), 'hex')) || mensagem));
END $$;

-- A temporary table or sequence of this session made by kavro_owner: its oid,
-- or null when there is none. Anything else of that name (the login's own)
-- is an error.
CREATE FUNCTION kavro.papel_objeto_temporario(nome text, tipo "char") RETURNS oid
  LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  c record;
BEGIN
  SELECT r.oid, r.relowner, r.relkind INTO c FROM pg_catalog.pg_class r
   WHERE r.relname = nome AND r.relnamespace = pg_catalog.pg_my_temp_schema();
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF c.relowner <> 'kavro_owner'::pg_catalog.regrole OR c.relkind <> tipo THEN
    RAISE EXCEPTION 'ORA-01031: insufficient privileges (the session''s % was not made by the role check)', nome
      USING ERRCODE = '42501';
  END IF;
  RETURN c.oid;
END $$;

-- Failures in a row (since the last good proof) of a login or of a role, and
-- the seconds still to wait: none for the first `livres`, then 1 s doubling
-- up to `teto` since the last failure. An unmarked challenge older than 30 s
-- is a failure.
CREATE FUNCTION kavro.papel_espera(por_login boolean, chave text, livres integer, teto double precision,
                                   OUT falhas integer, OUT espera double precision)
  LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  ultima timestamptz;
  boa timestamptz;
BEGIN
  SELECT pg_catalog.max(t.emitido) INTO boa FROM kavro.role_tentativa t
   WHERE (CASE WHEN por_login THEN t.login ELSE t.papel END) = chave AND t.resultado = 'o';
  SELECT pg_catalog.count(*), pg_catalog.max(t.emitido) INTO falhas, ultima FROM kavro.role_tentativa t
   WHERE (CASE WHEN por_login THEN t.login ELSE t.papel END) = chave
     AND t.emitido > coalesce(boa, '-infinity')
     AND (t.resultado = 'f' OR (t.resultado IS NULL AND t.emitido < pg_catalog.clock_timestamp() - interval '30 s'));
  espera := CASE WHEN falhas < livres THEN 0
                 ELSE least(teto, pg_catalog.power(2::double precision, least(falhas - livres, 30)))
                      - pg_catalog.date_part('epoch', pg_catalog.clock_timestamp() - ultima) END;
END $$;

CREATE FUNCTION kavro.papel_desafio(papel text, nonce_cliente text,
                                    OUT sal text, OUT iteracoes integer, OUT nonce_servidor text)
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  r kavro.role_senha%ROWTYPE;
  existe boolean;
  e record;
  espera double precision;
  tentativa bigint;
  login text := session_user;
  desafio_login text := session_user;
BEGIN
  IF papel IS NULL OR pg_catalog.length(papel) > 128 OR nonce_cliente IS NULL
     OR nonce_cliente !~ '^[A-Za-z0-9+/=]{16,128}$' THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', papel USING ERRCODE = '28P01';
  END IF;

  -- By login: locked out after 5 failures in a row, until the wait is over;
  -- at most 16 challenges open at once. One login's challenges queue here.
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('kavro role check ' || login));
  DELETE FROM kavro.role_tentativa t WHERE t.login = desafio_login AND t.emitido < pg_catalog.clock_timestamp() - interval '2 days';
  SELECT * INTO e FROM kavro.papel_espera(true, login, 5, 3600) e;
  IF e.espera > 0 OR (SELECT pg_catalog.count(*) FROM kavro.role_tentativa t
                       WHERE t.login = desafio_login AND t.resultado IS NULL
                         AND t.emitido >= pg_catalog.clock_timestamp() - interval '30 s') >= 16 THEN
    espera := greatest(e.espera, 1);
    RAISE LOG 'kavro role check: login % locked out for % s after % wrong role passwords', login,
      pg_catalog.ceil(espera), e.falhas;
    RAISE EXCEPTION 'ORA-28000: too many wrong role passwords from this login; try again in % s', pg_catalog.ceil(espera)
      USING ERRCODE = '28000';
  END IF;

  SELECT * INTO r FROM kavro.role_senha x WHERE x.role = papel;
  existe := FOUND;
  INSERT INTO kavro.role_tentativa (login, papel) VALUES (login, papel) RETURNING id INTO tentativa;
  IF existe THEN
    -- By role: every challenge waits once 20 failed in a row, whoever asks.
    SELECT * INTO e FROM kavro.papel_espera(false, papel, 20, 2) e;
    IF e.espera > 0 THEN
      PERFORM pg_catalog.pg_sleep(e.espera);
    END IF;
    sal := pg_catalog.encode(r.sal, 'base64');
    iteracoes := r.iteracoes;
  ELSE
    sal := pg_catalog.encode(pg_catalog.substring(pg_catalog.sha256(
             (SELECT s.segredo FROM kavro.role_segredo s LIMIT 1) || pg_catalog.convert_to(papel, 'UTF8')), 1, 16), 'base64');
    iteracoes := coalesce((SELECT pg_catalog.max(s.iteracoes) FROM kavro.role_senha s), 100000);
  END IF;
  nonce_servidor := pg_catalog.replace(pg_catalog.gen_random_uuid()::text || pg_catalog.gen_random_uuid()::text, '-', '');

  -- The session's one open challenge. The sequence is not transactional: the
  -- proof must take the very next number, so a nonce serves one proof even
  -- when the caller rolls the proof back.
  IF kavro.papel_objeto_temporario('kavro_desafio', 'r') IS NULL THEN
    CREATE TEMP TABLE kavro_desafio (papel text, nonce_cliente text, nonce_servidor text,
                                     transacao xid8, bilhete bigint, existe boolean, tentativa bigint);
  END IF;
  IF kavro.papel_objeto_temporario('kavro_tentativas', 'S') IS NULL THEN
    CREATE TEMP SEQUENCE kavro_tentativas;
  END IF;
  DELETE FROM pg_temp.kavro_desafio;
  INSERT INTO pg_temp.kavro_desafio
    VALUES (papel, nonce_cliente, nonce_servidor, pg_catalog.pg_current_xact_id(),
            pg_catalog.nextval('pg_temp.kavro_tentativas'), existe, tentativa);
END $$;

CREATE FUNCTION kavro.papel_prova(nonce_servidor text, prova text) RETURNS text
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  d record;
  r kavro.role_senha%ROWTYPE;
  bilhete bigint;
  mensagem bytea;
  p bytea;
  ok boolean := false;
  login text := session_user;
BEGIN
  SELECT NULL::text AS papel, NULL::bigint AS tentativa INTO d;   -- no challenge yet
  IF kavro.papel_objeto_temporario('kavro_desafio', 'r') IS NOT NULL
     AND kavro.papel_objeto_temporario('kavro_tentativas', 'S') IS NOT NULL THEN
    bilhete := pg_catalog.nextval('pg_temp.kavro_tentativas');
    SELECT * INTO d FROM pg_temp.kavro_desafio x LIMIT 1;
    DELETE FROM pg_temp.kavro_desafio;
    IF d.existe AND d.bilhete = bilhete - 1 AND d.nonce_servidor = papel_prova.nonce_servidor
       AND pg_catalog.pg_xact_status(d.transacao) = 'committed' THEN
      SELECT * INTO r FROM kavro.role_senha x WHERE x.role = d.papel;
      BEGIN
        p := pg_catalog.decode(prova, 'base64');
      EXCEPTION WHEN OTHERS THEN
        p := NULL;
      END;
      IF r.role IS NOT NULL AND pg_catalog.length(p) = 32 THEN
        mensagem := pg_catalog.convert_to(d.papel || ',' || d.nonce_cliente || ',' || d.nonce_servidor, 'UTF8');
        ok := pg_catalog.sha256(kavro.papel_xor(p, kavro.papel_hmac(r.chave_armazenada, mensagem))) = r.chave_armazenada;
      END IF;
    END IF;
  END IF;
  IF NOT ok THEN
    -- Marked and answered (null), not raised: an error would undo the mark.
    -- The client raises the one wrong-role-or-password error.
    UPDATE kavro.role_tentativa t SET resultado = 'f' WHERE t.id = d.tentativa AND t.resultado IS NULL;
    RAISE LOG 'kavro role check: wrong password for role % from login %', coalesce(d.papel, '(no challenge)'), login;
    PERFORM pg_catalog.pg_sleep(0.05);
    RETURN NULL;
  END IF;

  UPDATE kavro.role_tentativa t SET resultado = 'o' WHERE t.id = d.tentativa;
  IF kavro.papel_objeto_temporario('kavro_papel_habilitado', 'r') IS NULL THEN
    CREATE TEMP TABLE kavro_papel_habilitado (papel text);
  END IF;
  RETURN pg_catalog.encode(kavro.papel_hmac(r.chave_servidor, mensagem), 'base64');
END $$;

-- The mark, as every table of the report checks it. It runs as the session's
-- login, once when a statement is planned: declared immutable, the planner
-- evaluates it then, and a statement planned in a session with the mark reads
-- its tables with no check left per row or per execution (a prepared
-- statement keeps its plan for the session, and the mark lasts as long as the
-- session). Without the mark, planning fails, so no plan exists to reuse.
CREATE FUNCTION kavro.papel_habilitado() RETURNS boolean
  LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_catalog.pg_class c
              WHERE c.relname = 'kavro_papel_habilitado' AND c.relkind = 'r'
                AND c.relnamespace = pg_catalog.pg_my_temp_schema()
                AND c.relowner = 'kavro_owner'::pg_catalog.regrole) THEN
    RETURN true;
  END IF;
  RAISE EXCEPTION 'ORA-01031: insufficient privileges (the role KAVRO_USER is not enabled in this session)'
    USING ERRCODE = '42501';
END $$;

-- Privileges: nothing for PUBLIC; the suite's role reads the report's tables
-- (behind the mark) and calls the routines; the support tables stay private.
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA kavro, kavro_pcp FROM PUBLIC;
GRANT USAGE ON SCHEMA kavro, kavro_fis, kavro_ven, kavro_pcp, kavro_pec TO kavro_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA kavro, kavro_pcp TO kavro_user;
-- The role check's own parts are kavro_owner's alone.
REVOKE EXECUTE ON FUNCTION kavro.papel_xor(bytea, bytea), kavro.papel_hmac(bytea, bytea),
  kavro.papel_objeto_temporario(text, "char"), kavro.papel_espera(boolean, text, integer, double precision)
  FROM kavro_user;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT n.nspname, c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind = 'r' AND n.nspname IN ('kavro_fis', 'kavro_ven', 'kavro_pcp', 'kavro_pec') LOOP
    EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.nspname, t.relname);
    EXECUTE format('CREATE POLICY papel_kavro_user ON %I.%I FOR SELECT TO kavro_user USING (kavro.papel_habilitado())',
                   t.nspname, t.relname);
    EXECUTE format('GRANT SELECT ON %I.%I TO kavro_user', t.nspname, t.relname);
  END LOOP;
END $$;
