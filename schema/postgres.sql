-- KAVRO R213 on a PostgreSQL server: the suite's routines, the role KAVRO_USER
-- and the helpers the statement rewrite calls. The tables, keys and indexes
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
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = kavro, pg_temp AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kavro.permissao_usuario_empresa p
                            WHERE p.usuario = upper(session_user::text) AND p.codigo_empresa = codigo)
              THEN 1 ELSE 0 END::numeric
$$;

-- KAVRO_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE: SIF in four digits, a
-- dash and the slaughter date as yyMMdd (SIF 1234 on 13/12/2026: 1234-261213).
CREATE FUNCTION kavro_pcp.pkg_parametros_formata_cod_rastreabilidade(empresa numeric, sif numeric, data timestamp)
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN sif IS NULL OR data IS NULL THEN NULL
              WHEN trunc(sif) >= 0 THEN lpad(trunc(sif)::bigint::text, 4, '0')
              ELSE '-' || lpad((-trunc(sif))::bigint::text, 3, '0') END
         || '-' || to_char(data, 'YYMMDD')
$$;

-- Oracle's DATE arithmetic: date +/- a number of days.
CREATE FUNCTION kavro.ora_date_plus(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d + n * interval '1 day'
$$;
CREATE FUNCTION kavro.ora_date_minus(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d - n * interval '1 day'
$$;
CREATE OPERATOR kavro.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = kavro.ora_date_plus);
CREATE OPERATOR kavro.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = kavro.ora_date_minus);
CREATE FUNCTION kavro.ora_date_plus(d timestamp, n integer) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d + n * interval '1 day'
$$;
CREATE FUNCTION kavro.ora_date_minus(d timestamp, n integer) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT d - n * interval '1 day'
$$;
CREATE OPERATOR kavro.+ (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = kavro.ora_date_plus);
CREATE OPERATOR kavro.- (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = kavro.ora_date_minus);

-- Oracle's one-row table.
CREATE VIEW kavro.dual AS SELECT 'X'::varchar(1) AS dummy;

-- An Oracle date format model as PostgreSQL's to_char reads it: RR is the
-- two-digit year when printing.
CREATE FUNCTION kavro.ora_date_format(fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT replace(replace(replace(replace(fmt, 'RRRR', 'YYYY'), 'rrrr', 'yyyy'), 'RR', 'YY'), 'rr', 'yy')
$$;

-- TO_CHAR(number): Oracle's TM9 text, with the session's decimal character
-- (.5, not 0.5; no trailing zeros).
CREATE FUNCTION kavro.ora_to_char(v numeric) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  t text;
  nls text := coalesce(nullif(current_setting('kavro.nls_numeric_characters', true), ''), '.,');
BEGIN
  IF v IS NULL THEN
    RETURN NULL;
  END IF;
  t := trim_scale(v)::text;
  IF t LIKE '0.%' THEN
    t := substr(t, 2);
  ELSIF t LIKE '-0.%' THEN
    t := '-' || substr(t, 3);
  END IF;
  RETURN replace(t, '.', substr(nls, 1, 1));
END $$;

-- TO_CHAR(number, fmt): G and D become the session's group and decimal
-- characters (the session runs with lc_numeric C, where they print as , and .).
-- A number too wide for the model fills the model's width and its sign's with #.
CREATE FUNCTION kavro.ora_to_char(v numeric, fmt text) RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  r text;
  nls text := coalesce(nullif(current_setting('kavro.nls_numeric_characters', true), ''), '.,');
BEGIN
  IF v IS NULL OR fmt IS NULL THEN
    RETURN NULL;
  END IF;
  r := to_char(v, fmt);
  IF strpos(r, '#') > 0 THEN
    RETURN repeat('#', length(regexp_replace(fmt, '^[Ff][Mm]', '')) + 1);
  END IF;
  IF fmt ~* '[GD]' THEN
    r := translate(r, ',.', substr(nls, 2, 1) || substr(nls, 1, 1));
  END IF;
  RETURN r;
END $$;

-- TO_CHAR(date[, fmt]): without a format, the session's date format.
CREATE FUNCTION kavro.ora_to_char(v timestamp) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT to_char(v, kavro.ora_date_format(coalesce(nullif(current_setting('kavro.nls_date_format', true), ''), 'DD-MON-RR')))
$$;
CREATE FUNCTION kavro.ora_to_char(v timestamp, fmt text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT to_char(v, kavro.ora_date_format(fmt))
$$;
CREATE FUNCTION kavro.ora_to_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT v
$$;

-- An operand of || as Oracle converts it to text.
CREATE FUNCTION kavro.ora_text(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT v
$$;
CREATE FUNCTION kavro.ora_text(v numeric) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT kavro.ora_to_char(v)
$$;
CREATE FUNCTION kavro.ora_text(v timestamp) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT kavro.ora_to_char(v)
$$;

-- The role KAVRO_USER. PostgreSQL has no password-protected roles: a session
-- enables the suite's role by calling kavro.set_role with the role password,
-- checked against kavro.role_senha (HASH = hex SHA-256 of SALT || password,
-- readable by kavro_owner only). Success leaves a mark that only kavro_owner
-- can make and that dies with the session: a temporary table of kavro_owner
-- in the session's own temporary schema. Every table of the report refuses to
-- be read (row-level security) in a session without the mark.
CREATE FUNCTION kavro.set_role(papel text, senha text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = kavro, pg_temp AS $$
DECLARE
  r kavro.role_senha%ROWTYPE;
  mark regclass;
BEGIN
  SELECT * INTO r FROM kavro.role_senha WHERE role = papel;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', papel USING ERRCODE = '42704';
  END IF;
  IF senha IS NULL
     OR encode(sha256(convert_to(r.salt || senha, 'UTF8')), 'hex') <> lower(btrim(r.hash)) THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', papel USING ERRCODE = '28P01';
  END IF;
  mark := to_regclass('pg_temp.kavro_papel_habilitado');
  IF mark IS NULL THEN
    CREATE TEMP TABLE kavro_papel_habilitado (papel text);
  ELSIF (SELECT relowner FROM pg_class WHERE oid = mark) <> (SELECT oid FROM pg_roles WHERE rolname = current_user) THEN
    RAISE EXCEPTION 'the session''s role mark was not made by kavro.set_role' USING ERRCODE = '42501';
  END IF;
END $$;

CREATE FUNCTION kavro.papel_habilitado() RETURNS boolean LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_class c
              WHERE c.relname = 'kavro_papel_habilitado' AND c.relnamespace = pg_my_temp_schema()
                AND c.relowner = (SELECT oid FROM pg_roles WHERE rolname = 'kavro_owner')) THEN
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
GRANT SELECT ON kavro.dual TO kavro_user;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind = 'r' AND n.nspname IN ('kavro_fis', 'kavro_ven', 'kavro_pcp', 'kavro_pec') LOOP
    EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.nspname, t.relname);
    EXECUTE format('CREATE POLICY papel_kavro_user ON %I.%I FOR SELECT TO kavro_user USING ((SELECT kavro.papel_habilitado()))',
                   t.nspname, t.relname);
    EXECUTE format('GRANT SELECT ON %I.%I TO kavro_user', t.nspname, t.relname);
  END LOOP;
END $$;
