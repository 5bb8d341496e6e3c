-- Oracle's value semantics on a PostgreSQL server: the functions the statement
-- printer (src/platform/data/engines/postgres) calls where neither the
-- server's own functions nor orafce's (extension orafce, schema oracle) give
-- Oracle's result. Run as kavro_owner after CREATE EXTENSION orafce and
-- postgres.sql.
--
-- They are SQL functions of one expression, so the planner inlines them into
-- the statement: nothing here runs per row as a procedure (each is declared
-- no less volatile than its body, or the planner would not inline it). The
-- procedures are kavro.ora_raise, which runs only on the way to an error, and
-- those for Oracle's calendar fields of a date before 15 October 1582 (or
-- 1601 for a TRUNC/ROUND unit), which run only for such a date. A
-- function that may raise is STABLE (an IMMUTABLE one is folded while the
-- statement is planned, before the condition that guards it is known).

-- An error with Oracle's number and text. `culprit` is the value that fails,
-- made of every input its guard reads: while the planner estimates a
-- condition it computes what has constant arguments, also in a CASE branch
-- whose guard reads a parameter or a subquery's value, so the call must
-- depend on whatever the failure does.
CREATE FUNCTION kavro.ora_raise(message text, culprit anyelement) RETURNS text LANGUAGE plpgsql STABLE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = message, ERRCODE = 'P0001';
END $$;

-- UPPER, LOWER and INITCAP map letters by the database's character type
-- (LC_CTYPE); one that knows only ASCII letters would give UPPER('ação') as
-- 'AçãO'.
DO $$
BEGIN
  IF upper('ação' COLLATE "default") <> 'AÇÃO' THEN
    RAISE EXCEPTION 'the database''s character type (LC_CTYPE %) maps ASCII letters only: create the database with a UTF-8 one (LC_CTYPE ''C.UTF-8'' or ''pt_BR.UTF-8'')',
      current_setting('lc_ctype');
  END IF;
END $$;

-- ---- NUMBER ------------------------------------------------------------------

-- The power of ten of a number's first digit (0 for 0).
CREATE FUNCTION kavro.ora_exponent(x numeric) RETURNS int LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN x = 0 THEN 0
              WHEN abs(x) >= 1 THEN length(trunc(abs(x))::text) - 1
              ELSE -1 - length(substring(abs(x)::text from '^0\.(0*)')) END
$$;

-- A number as Oracle keeps it: 20 base-100 digits (38 to 40 decimal digits,
-- by where the decimal point falls), rounded half away from zero. 1/3 keeps
-- forty threes, 2/3 ends in 7.
CREATE FUNCTION kavro.ora_number(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trim_scale(round(x, 38 - 2 * floor(kavro.ora_exponent(x) / 2.0)::int))
$$;

-- a / b to NUMBER's precision; ORA-01476 for b = 0.
CREATE FUNCTION kavro.ora_div(a numeric, b numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN b = 0 AND a IS NOT NULL THEN kavro.ora_raise('ORA-01476: divisor is equal to zero', concat(a, b))::numeric
              ELSE kavro.ora_number(round(a, 80) / b) END
$$;

-- A result in NUMBER's range (below 1E126 in magnitude); ORA-01426 beyond.
CREATE FUNCTION kavro.ora_range(x numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN abs(x) >= 1e126 THEN kavro.ora_raise('ORA-01426: numeric overflow', x)::numeric ELSE x END
$$;

-- An argument Oracle takes as an integer: truncated, within a 32-bit range.
CREATE FUNCTION kavro.ora_int(n numeric) RETURNS int LANGUAGE sql IMMUTABLE AS $$
  SELECT least(greatest(trunc(n), -2147483647), 2147483647)::int
$$;

-- MOD(m, n): m itself when n is 0.
CREATE FUNCTION kavro.ora_mod(m numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n = 0 THEN m ELSE mod(m, n) END
$$;

-- POWER(m, n): an integer n exactly (to NUMBER's precision); any other n only
-- for m >= 0 (ORA-01428); 0 to a negative power is ORA-01476.
CREATE FUNCTION kavro.ora_power(m numeric, n numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN m = 0 AND n < 0 THEN kavro.ora_raise('ORA-01476: divisor is equal to zero', concat(m, n))::numeric
              WHEN m < 0 AND n <> trunc(n) THEN kavro.ora_raise('ORA-01428: argument ''' || m || ''' is out of range', concat(m, n))::numeric
              ELSE kavro.ora_number(power(round(m, 40), n)) END
$$;

-- SQRT(n) to NUMBER's precision; ORA-01428 for n < 0.
CREATE FUNCTION kavro.ora_sqrt(n numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN n < 0 THEN kavro.ora_raise('ORA-01428: argument ''' || n || ''' is out of range', n)::numeric
              ELSE kavro.ora_number(sqrt(round(n, 80))) END
$$;

-- A number's text without a model (TO_CHAR(n), n || ''): no 0 before the
-- decimal mark, no trailing zeros, `mark` as the decimal character.
CREATE FUNCTION kavro.ora_number_text(v numeric, mark text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT replace(regexp_replace(trim_scale(v)::text, '^(-?)0\.', '\1.'), '.', mark)
$$;

-- TO_CHAR(n, model) of a value too wide for the model: '#' over its width.
CREATE FUNCTION kavro.ora_number_overflow(r text, width int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN strpos(r, '#') > 0 THEN repeat('#', width) ELSE r END
$$;

-- A text as a number: `pattern` is a number in the session's notation
-- (decimal character `mark`); anything else is ORA-01722.
CREATE FUNCTION kavro.ora_to_number(s text, pattern text, mark text) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL
              WHEN s ~ pattern THEN replace(btrim(s), mark, '.')::numeric
              ELSE kavro.ora_raise('ORA-01722: invalid number', s)::numeric END
$$;

-- TO_NUMBER(s, model): `s` must match the model's pattern; `cleaned` is `s`
-- without group marks, `mark` its decimal mark.
CREATE FUNCTION kavro.ora_to_number_model(s text, pattern text, cleaned text, mark text) RETURNS numeric
  LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL
              WHEN s ~ pattern AND btrim(cleaned) ~ '[0-9]' THEN replace(btrim(cleaned), mark, '.')::numeric
              ELSE kavro.ora_raise('ORA-01722: invalid number', s)::numeric END
$$;

-- ---- Text --------------------------------------------------------------------

-- A CHAR(n) column's value: blank-padded to n bytes (the server's char(n)
-- loses its blanks as soon as it becomes text).
CREATE FUNCTION kavro.ora_char(v text, n int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT v || repeat(' ', n - octet_length(v))
$$;

-- UPPER, LOWER and INITCAP by the database's character type, whatever
-- collation the text carries: one compared by its bytes carries "C", under
-- which the server's own functions map ASCII letters only. The result keeps
-- the argument's collation, so it mixes with other texts as the argument did.
CREATE FUNCTION kavro.ora_upper(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT upper(s COLLATE "default")
$$;
CREATE FUNCTION kavro.ora_lower(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT lower(s COLLATE "default")
$$;
CREATE FUNCTION kavro.ora_initcap(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT initcap(s COLLATE "default")
$$;

-- x padded with blanks to the length of the longer of x and y: the two sides
-- of a blank-padded comparison.
CREATE FUNCTION kavro.ora_pad_to(x text, y text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT rpad(x, greatest(length(x), length(y)))
$$;

-- INSTR(s, sub, position, occurrence): 0 for position 0; ORA-01428 for an
-- occurrence below 1.
CREATE FUNCTION kavro.ora_instr(s text, sub text, pos numeric, occ numeric) RETURNS int LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN s IS NULL OR sub IS NULL OR pos IS NULL OR occ IS NULL THEN NULL
              WHEN trunc(occ) < 1 THEN kavro.ora_raise('ORA-01428: argument ''' || occ || ''' is out of range', concat(s, sub, pos, occ))::int
              WHEN trunc(pos) = 0 THEN 0
              ELSE oracle.instr(s, sub, kavro.ora_int(pos), kavro.ora_int(occ)) END
$$;

-- REPLACE(s, search, replacement): a NULL search gives s, a NULL replacement
-- removes; an empty result is NULL.
CREATE FUNCTION kavro.ora_replace(s text, search text, replacement text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(CASE WHEN search IS NULL THEN s ELSE replace(s, search, coalesce(replacement, '')) END, '')
$$;

-- CHR(n): the character whose UTF-8 bytes are n's (CHR(50089) is é).
CREATE FUNCTION kavro.ora_chr(n numeric) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN n IS NULL THEN NULL
              WHEN n < 0 OR n > 4294967295 THEN kavro.ora_raise('ORA-01428: argument ''' || n || ''' is out of range', n)
              ELSE convert_from(decode(lpad(to_hex(trunc(n)::bigint),
                                            CASE WHEN n < 256 THEN 2 WHEN n < 65536 THEN 4 WHEN n < 16777216 THEN 6 ELSE 8 END,
                                            '0'), 'hex'), 'UTF8') END
$$;

-- ASCII(s): the first character's UTF-8 bytes read as one number (STABLE as
-- convert_to is, so that it is inlined).
CREATE FUNCTION kavro.ora_ascii(s text) RETURNS bigint LANGUAGE sql STABLE AS $$
  SELECT ('x' || lpad(encode(convert_to(left(s, 1), 'UTF8'), 'hex'), 16, '0'))::bit(64)::bigint
$$;

-- Numbers in words, as the SP suffix of a date element spells them
-- (TWENTY-NINE; with `ordinal` TWENTY-NINTH).
CREATE FUNCTION kavro.ora_spell_99(n int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 20
              THEN (ARRAY['ZERO','ONE','TWO','THREE','FOUR','FIVE','SIX','SEVEN','EIGHT','NINE','TEN','ELEVEN','TWELVE',
                          'THIRTEEN','FOURTEEN','FIFTEEN','SIXTEEN','SEVENTEEN','EIGHTEEN','NINETEEN'])[n + 1]
              ELSE (ARRAY['TWENTY','THIRTY','FORTY','FIFTY','SIXTY','SEVENTY','EIGHTY','NINETY'])[n / 10 - 1]
                   || CASE WHEN n % 10 > 0
                           THEN '-' || (ARRAY['ONE','TWO','THREE','FOUR','FIVE','SIX','SEVEN','EIGHT','NINE'])[n % 10]
                           ELSE '' END END
$$;
CREATE FUNCTION kavro.ora_spell_999(n int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 100 THEN kavro.ora_spell_99(n)
              ELSE kavro.ora_spell_99(n / 100) || ' HUNDRED'
                   || CASE WHEN n % 100 > 0 THEN ' ' || kavro.ora_spell_99(n % 100) ELSE '' END END
$$;
CREATE FUNCTION kavro.ora_spell_cardinal(n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN n < 1000 THEN kavro.ora_spell_999(n::int)
              WHEN n < 1000000 THEN kavro.ora_spell_999((n / 1000)::int) || ' THOUSAND'
                   || CASE WHEN n % 1000 > 0 THEN ' ' || kavro.ora_spell_999((n % 1000)::int) ELSE '' END
              ELSE kavro.ora_spell_999((n / 1000000)::int) || ' MILLION'
                   || CASE WHEN n % 1000000 >= 1000 THEN ' ' || kavro.ora_spell_999((n % 1000000 / 1000)::int) || ' THOUSAND' ELSE '' END
                   || CASE WHEN n % 1000 > 0 THEN ' ' || kavro.ora_spell_999((n % 1000)::int) ELSE '' END END
$$;
CREATE FUNCTION kavro.ora_spell(n bigint, ordinal boolean) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN NOT ordinal THEN kavro.ora_spell_cardinal(n)
              ELSE regexp_replace(kavro.ora_spell_cardinal(n),
                     '(ZERO|ONE|TWO|THREE|FIVE|EIGHT|NINE|TWELVE|Y|[A-Z])$',
                     CASE substring(kavro.ora_spell_cardinal(n) from '([A-Z]+)$')
                       WHEN 'ZERO' THEN 'ZEROETH'
                       WHEN 'ONE' THEN 'FIRST' WHEN 'TWO' THEN 'SECOND' WHEN 'THREE' THEN 'THIRD'
                       WHEN 'FIVE' THEN 'FIFTH' WHEN 'EIGHT' THEN 'EIGHTH' WHEN 'NINE' THEN 'NINTH'
                       WHEN 'TWELVE' THEN 'TWELFTH'
                       ELSE CASE WHEN kavro.ora_spell_cardinal(n) LIKE '%Y' THEN 'IETH'
                                 ELSE right(kavro.ora_spell_cardinal(n), 1) || 'TH' END END) END
$$;

-- A year in words, read in pairs as years are spoken: NINETEEN NINETY-EIGHT,
-- TWENTY TWENTY-SIX; NINETEEN HUNDRED; TWO THOUSAND, TWO THOUSAND EIGHT.
CREATE FUNCTION kavro.ora_spell_year(y int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN y < 100 OR y % 1000 = 0 OR (y / 100 % 10 = 0 AND y % 100 < 10) THEN kavro.ora_spell_cardinal(y)
              WHEN y % 100 = 0 THEN kavro.ora_spell_cardinal(y / 100) || ' HUNDRED'
              ELSE kavro.ora_spell_cardinal(y / 100) || ' ' || kavro.ora_spell_cardinal(y % 100) END
$$;

-- ---- DATE --------------------------------------------------------------------

-- The server keeps a DATE as the day it is: the timestamp of the same Julian
-- day number (Oracle's J), on the server's own calendar. Date arithmetic,
-- comparisons, sorting, weekdays and J so need nothing. Before 15 October 1582
-- Oracle's calendar fields are the Julian calendar's (and before 1 AD it
-- counts a hidden year 0 of 365 days), not the server's: wherever a year,
-- month or day goes in or out, the functions below convert, and every one
-- takes the server's own fields for a later date first.

-- The timestamp of Oracle's day number J (J 1 is 1 January 4712 BC).
CREATE FUNCTION kavro.ora_of_j(j bigint) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT (DATE '2000-01-01' + (j - 2451545)::int)::timestamp
$$;
-- Oracle's day number J of a timestamp's day.
CREATE FUNCTION kavro.ora_j(d timestamp) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
  SELECT (d::date - DATE '2000-01-01') + 2451545::bigint
$$;
-- The year after y on Oracle's calendar, where 1 AD follows 1 BC.
CREATE FUNCTION kavro.ora_next_year(y int) RETURNS int LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN y = -1 THEN 1 ELSE y + 1 END
$$;

-- Oracle's day number J of valid calendar fields.
CREATE FUNCTION kavro.ora_day_number(y int, m int, d int) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN y > 1582 OR (y = 1582 AND (m > 10 OR (m = 10 AND d >= 15))) THEN (make_date(y, m, d) - DATE '2000-01-01') + 2451545::bigint
    WHEN y = 0 THEN 1721059 + (make_date(2001, m, d) - DATE '2001-01-01')
    ELSE d + (153 * (m + 12 * ((14 - m) / 12) - 3) + 2) / 5 + 365 * (y + 4800 - (14 - m) / 12)
           + (y + 4800 - (14 - m) / 12) / 4 - 32083 + CASE WHEN y < 0 THEN 1 ELSE 0 END END
$$;

-- The days of a month of Oracle's calendar (Julian leap years before 1583;
-- year 0 has none).
CREATE FUNCTION kavro.ora_days_in_month(y int, m int) RETURNS int LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN m = 2 AND y <> 0
                   AND CASE WHEN y > 1582 THEN y % 4 = 0 AND (y % 100 <> 0 OR y % 400 = 0) ELSE y % 4 = 0 END THEN 29
              ELSE (ARRAY[31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31])[m] END
$$;

-- Oracle's year, month and day of a DATE.
CREATE FUNCTION kavro.ora_fields(d timestamp) RETURNS int[] LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  j bigint;
  c bigint;
  n bigint;
  e bigint;
  m bigint;
BEGIN
  IF d >= TIMESTAMP '1582-10-15' THEN
    RETURN ARRAY[extract(year from d)::int, extract(month from d)::int, extract(day from d)::int];
  END IF;
  j := kavro.ora_j(d);
  IF j >= 1721059 AND j < 1721424 THEN   -- the hidden year 0: 365 days
    RETURN ARRAY[0, extract(month from DATE '2001-01-01' + (j - 1721059)::int)::int,
                 extract(day from DATE '2001-01-01' + (j - 1721059)::int)::int];
  END IF;
  IF j < 1721059 THEN
    j := j - 1;
  END IF;
  c := j + 32082;
  n := (4 * c + 3) / 1461;
  e := c - 1461 * n / 4;
  m := (5 * e + 2) / 153;
  RETURN ARRAY[(n - 4800 + m / 10)::int, (m + 3 - 12 * (m / 10))::int, (e - (153 * m + 2) / 5 + 1)::int];
END $$;

-- EXTRACT(YEAR | MONTH | DAY FROM d): field 1, 2 or 3.
CREATE FUNCTION kavro.ora_extract(field int, d timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1582-10-15'
              THEN CASE field WHEN 1 THEN extract(year from d) WHEN 2 THEN extract(month from d) ELSE extract(day from d) END
              ELSE (kavro.ora_fields(d))[field] END
$$;

-- A date before 15 October 1582 as the server's timestamp of the same
-- calendar fields, for the server's to_char: 29 February of a year the
-- server's calendar has no such day in (1500) is the 28th, and the day of the
-- month prints from kavro.ora_extract or `on29th` instead. A year 0 has no
-- timestamp on the server: refused rather than shown as another.
CREATE FUNCTION kavro.ora_label_of(d timestamp) RETURNS timestamp LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  f int[] := kavro.ora_fields(d);
BEGIN
  IF f[1] = 0 THEN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = format(
      'TO_CHAR of %s/%s/0 (Oracle''s year 0, before 1 AD) is not supported on the server',
      lpad(f[3]::text, 2, '0'), lpad(f[2]::text, 2, '0'));
  END IF;
  IF f[2] = 2 AND f[3] = 29 AND make_date(f[1], 3, 1) - make_date(f[1], 2, 28) = 1 THEN
    f[3] := 28;
  END IF;
  RETURN make_timestamp(f[1], f[2], f[3], 0, 0, 0) + (d - date_trunc('day', d));
END $$;
CREATE FUNCTION kavro.ora_label(d timestamp) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1582-10-15' THEN d ELSE kavro.ora_label_of(d) END
$$;

-- TO_CHAR(d, model) where `pattern` prints calendar fields: `on29th` is the
-- same pattern with the day of the month written out as on a 29th.
CREATE FUNCTION kavro.ora_to_char_of(d timestamp, pattern text, on29th text) RETURNS text
  LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  f int[] := kavro.ora_fields(d);
BEGIN
  RETURN to_char(kavro.ora_label_of(d),
                 CASE WHEN f[2] = 2 AND f[3] = 29 AND f[1] <> 0
                           AND make_date(f[1], 3, 1) - make_date(f[1], 2, 28) = 1 THEN on29th ELSE pattern END);
END $$;
CREATE FUNCTION kavro.ora_to_char(d timestamp, pattern text, on29th text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1582-10-15' THEN to_char(d, pattern) ELSE kavro.ora_to_char_of(d, pattern, on29th) END
$$;

-- A date for a format element the server gives on its own calendar only
-- (one with a TH or SP suffix on an ISO year): one before 1583's first ISO
-- week is refused.
CREATE FUNCTION kavro.ora_new_calendar(d timestamp, element text) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1583-01-10' OR d IS NULL THEN d
              ELSE kavro.ora_raise('TO_CHAR with ' || element || ' of a date before 10 January 1583 is not supported on the server',
                                   concat(d, element))::timestamp END
$$;

-- The day of the year (DDD, and WW that counts its weeks), the ISO week (IW)
-- and the ISO year (IYYY IYY IY I) counted on Oracle's calendar, up to 1583's
-- first ISO week (1582 lost ten days, and its ISO year started on the Julian
-- 4 January): the ISO year starts on the Monday of the week that holds
-- 4 January. The stamps are server timestamps that print the same
-- DDD, WW or IW: the n-th day of 2000 (a leap year), the n-th day of ISO year
-- 2004 (53 weeks).
CREATE FUNCTION kavro.ora_iso_start(y int) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
  SELECT kavro.ora_day_number(CASE WHEN y = 0 THEN 1 ELSE y END, 1, 4)
         - kavro.ora_day_number(CASE WHEN y = 0 THEN 1 ELSE y END, 1, 4) % 7
$$;
CREATE FUNCTION kavro.ora_iso_year_of(d timestamp) RETURNS int LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  f int[] := kavro.ora_fields(d);
  j bigint := kavro.ora_j(d);
BEGIN
  IF j >= kavro.ora_iso_start(kavro.ora_next_year(f[1])) THEN
    RETURN kavro.ora_next_year(f[1]);
  ELSIF j < kavro.ora_iso_start(f[1]) THEN
    RETURN CASE WHEN f[1] = 1 THEN -1 ELSE f[1] - 1 END;
  END IF;
  RETURN f[1];
END $$;
CREATE FUNCTION kavro.ora_doy_stamp_of(d timestamp) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  f int[] := kavro.ora_fields(d);
BEGIN
  RETURN (DATE '2000-01-01' + (kavro.ora_j(d) - kavro.ora_day_number(f[1], 1, 1))::int)::timestamp;
END $$;
CREATE FUNCTION kavro.ora_doy_stamp(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1583-01-01' THEN d ELSE kavro.ora_doy_stamp_of(d) END
$$;
CREATE FUNCTION kavro.ora_iso_week_stamp(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1583-01-10' THEN d
              ELSE (DATE '2003-12-29' + (kavro.ora_j(d) - kavro.ora_iso_start(kavro.ora_iso_year_of(d)))::int)::timestamp END
$$;
CREATE FUNCTION kavro.ora_iso_year_text(d timestamp, pattern text, digits int) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1583-01-10' THEN to_char(d, pattern)
              WHEN left(pattern, 2) = 'FM' THEN (abs(kavro.ora_iso_year_of(d)) % (10 ^ digits)::int)::text
              ELSE lpad((abs(kavro.ora_iso_year_of(d)) % (10 ^ digits)::int)::text, digits, '0') END
$$;

-- A DATE in Oracle's range (J 1 to 31 December 9999); ORA-01841 outside it.
CREATE FUNCTION kavro.ora_date_range(d timestamp) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d < TIMESTAMP '4714-11-25 00:00:00 BC' OR d > TIMESTAMP '9999-12-31 23:59:59'
              THEN kavro.ora_raise('ORA-01841: (full) year must be between -4713 and +9999, and not be 0', d)::timestamp
              ELSE d END
$$;

-- date + n days: the fraction as time of day, rounded to the second. The range
-- is checked in seconds before the sum: a sum past the server's own
-- timestamps (4713 BC) would fail while the statement is planned, also where
-- no row ever computes it.
CREATE FUNCTION kavro.ora_add_days(d timestamp, n numeric) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN extract(epoch from d) + round(n * 86400) < extract(epoch from TIMESTAMP '4714-11-25 00:00:00 BC')
                   OR extract(epoch from d) + round(n * 86400) > extract(epoch from TIMESTAMP '9999-12-31 23:59:59')
              THEN kavro.ora_raise('ORA-01841: (full) year must be between -4713 and +9999, and not be 0', concat(d, n))::timestamp
              ELSE d + round(n * 86400) * interval '1 second' END
$$;

-- date1 - date2 in days, exactly to NUMBER's precision.
CREATE FUNCTION kavro.ora_days_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT kavro.ora_div(extract(epoch from a) - extract(epoch from b), 86400)
$$;

-- The day of Oracle's calendar fields, with the time of day of `d`; ORA-01841
-- outside DATE's range.
CREATE FUNCTION kavro.ora_day_of(y int, m int, day int, d timestamp) RETURNS timestamp LANGUAGE plpgsql STABLE STRICT AS $$
BEGIN
  IF y < -4712 OR y > 9999 THEN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
  END IF;
  RETURN kavro.ora_date_range(kavro.ora_of_j(kavro.ora_day_number(y, m, day)) + (d - date_trunc('day', d)));
END $$;

-- ADD_MONTHS, LAST_DAY and MONTHS_BETWEEN on Oracle's calendar fields, for a
-- date (or a result) before 15 October 1582. A day October 1582 does not
-- have becomes the 15th.
CREATE FUNCTION kavro.ora_add_months_of(d timestamp, n int) RETURNS timestamp LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  f int[] := kavro.ora_fields(d);
  i bigint := n::bigint + f[1]::bigint * 12 + (f[2] - 1);
  y int;
  m int;
  day int;
BEGIN
  IF n < -1000000 OR n > 1000000 OR i < -4712 * 12 OR i > 9999 * 12 + 11 THEN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
  END IF;
  y := floor(i / 12.0)::int;
  m := (i - y::bigint * 12)::int + 1;
  day := CASE WHEN f[3] = kavro.ora_days_in_month(f[1], f[2]) OR f[3] > kavro.ora_days_in_month(y, m)
              THEN kavro.ora_days_in_month(y, m) ELSE f[3] END;
  IF y = 1582 AND m = 10 AND day > 4 AND day < 15 THEN
    day := 15;
  END IF;
  RETURN kavro.ora_day_of(y, m, day, d);
END $$;
CREATE FUNCTION kavro.ora_last_day_of(d timestamp) RETURNS timestamp LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  f int[] := kavro.ora_fields(d);
BEGIN
  RETURN kavro.ora_day_of(f[1], f[2], kavro.ora_days_in_month(f[1], f[2]), d);
END $$;
CREATE FUNCTION kavro.ora_months_between_of(a timestamp, b timestamp) RETURNS numeric LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  x int[] := kavro.ora_fields(a);
  y int[] := kavro.ora_fields(b);
  months bigint := (x[1] - y[1]) * 12 + x[2] - y[2];
BEGIN
  IF x[3] = y[3] OR (x[3] = kavro.ora_days_in_month(x[1], x[2]) AND y[3] = kavro.ora_days_in_month(y[1], y[2])) THEN
    RETURN months;
  END IF;
  RETURN kavro.ora_div(months * 31 * 86400 + (x[3] - y[3]) * 86400 + extract(epoch from a::time) - extract(epoch from b::time),
                       31 * 86400);
END $$;

-- ADD_MONTHS, LAST_DAY, NEXT_DAY keep the time of day (orafce's work on dates);
-- ADD_MONTHS and NEXT_DAY can leave year 9999 (LAST_DAY stays in its month).
-- A date from 15 October 1582 with a result there too is orafce's; an earlier
-- one is Oracle's calendar's (above).
CREATE FUNCTION kavro.ora_add_months(d timestamp, n int) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1582-10-15'
                   AND (n >= 0 OR (n > -100000 AND d + make_interval(months => n) >= TIMESTAMP '1582-10-15'))
              THEN kavro.ora_date_range(oracle.add_months(d::date, n) + (d - date_trunc('day', d)))
              ELSE kavro.ora_add_months_of(d, n) END
$$;
CREATE FUNCTION kavro.ora_last_day(d timestamp) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '1582-10-15' THEN oracle.last_day(d::date) + (d - date_trunc('day', d))
              ELSE kavro.ora_last_day_of(d) END
$$;
CREATE FUNCTION kavro.ora_next_day(d timestamp, day text) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN upper(btrim(day)) NOT IN ('SUNDAY', 'MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY',
                                             'SATURDAY', 'SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT')
              THEN kavro.ora_raise('ORA-01846: not a valid day of the week', day)::timestamp
              ELSE kavro.ora_date_range(oracle.next_day(d::date, upper(btrim(day))) + (d - date_trunc('day', d))) END
$$;

-- MONTHS_BETWEEN(a, b): whole months when both are the same day of the month
-- or both the last day of their months; otherwise the days and times apart
-- counted in 31sts of a month.
CREATE FUNCTION kavro.ora_months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN a IS NULL OR b IS NULL THEN NULL
    WHEN a < TIMESTAMP '1582-10-15' OR b < TIMESTAMP '1582-10-15' THEN kavro.ora_months_between_of(a, b)
    WHEN extract(day from a) = extract(day from b)
         OR (a::date = oracle.last_day(a::date) AND b::date = oracle.last_day(b::date))
    THEN (extract(year from a) - extract(year from b)) * 12 + extract(month from a) - extract(month from b)
    ELSE kavro.ora_div(((extract(year from a) - extract(year from b)) * 12 + extract(month from a) - extract(month from b))
                         * 31 * 86400
                       + (extract(day from a) - extract(day from b)) * 86400
                       + extract(epoch from a::time) - extract(epoch from b::time), 31 * 86400) END
$$;

-- TRUNC and ROUND of a date to a unit of Oracle's calendar (a century, year,
-- ISO year, quarter, month, or week counted from 1 January or from the 1st)
-- for a date before 1601, where the unit may start before 15 October 1582:
-- the unit's first day and the next unit's, as Oracle's calendar counts them.
-- ROUND goes up from the middle of a week or an ISO year, from 1 July, the
-- 16th of the month (of the quarter's second month), a century's 51st year.
CREATE FUNCTION kavro.ora_span_of(d timestamp, unit text, rounding boolean) RETURNS timestamp
  LANGUAGE plpgsql STABLE STRICT AS $$
DECLARE
  u text := upper(btrim(unit));
  f int[] := kavro.ora_fields(d);
  j bigint := kavro.ora_j(d);
  lo bigint;
  hi bigint;
  half boolean := false;
  up boolean := false;
  first int;
  y int;
  jan4 bigint;
BEGIN
  IF u IN ('CC', 'SCC') THEN
    first := CASE WHEN f[1] > 0 THEN (f[1] - 1) / 100 * 100 + 1 ELSE -(((-f[1] - 1) / 100 + 1) * 100) END;
    lo := CASE WHEN first < -4712 THEN 1 ELSE kavro.ora_day_number(first, 1, 1) END;
    hi := CASE WHEN first + 100 > 9999 THEN 5373485
               ELSE kavro.ora_day_number(CASE WHEN first + 100 = 0 THEN 1 ELSE first + 100 END, 1, 1) END;
    up := f[1] >= first + 50;
  ELSIF u IN ('SYYYY', 'YYYY', 'YEAR', 'SYEAR', 'YYY', 'YY', 'Y') THEN
    lo := kavro.ora_day_number(f[1], 1, 1);
    hi := CASE WHEN f[1] >= 9999 THEN 5373485 ELSE kavro.ora_day_number(kavro.ora_next_year(f[1]), 1, 1) END;
    up := f[2] >= 7;
  ELSIF u IN ('IYYY', 'IYY', 'IY', 'I') THEN
    -- ISO years start on the Monday of the week holding 4 January.
    y := kavro.ora_next_year(f[1]);
    jan4 := kavro.ora_day_number(y, 1, 4);
    IF j >= jan4 - (jan4 % 7) THEN
      first := y;
    ELSE
      jan4 := kavro.ora_day_number(f[1], 1, 4);
      first := CASE WHEN j < jan4 - (jan4 % 7) THEN CASE WHEN f[1] = 1 THEN -1 ELSE f[1] - 1 END ELSE f[1] END;
    END IF;
    jan4 := kavro.ora_day_number(first, 1, 4);
    lo := greatest(jan4 - (jan4 % 7), 1);
    IF first >= 9999 THEN
      hi := 5373485;
    ELSE
      jan4 := kavro.ora_day_number(kavro.ora_next_year(first), 1, 4);
      hi := jan4 - (jan4 % 7);
    END IF;
    half := true;
  ELSIF u = 'Q' THEN
    first := (f[2] - 1) / 3 * 3 + 1;
    lo := kavro.ora_day_number(f[1], first, 1);
    hi := CASE WHEN first + 3 <= 12 THEN kavro.ora_day_number(f[1], first + 3, 1)
               WHEN f[1] >= 9999 THEN 5373485
               ELSE kavro.ora_day_number(kavro.ora_next_year(f[1]), 1, 1) END;
    up := f[2] > first + 1 OR (f[2] = first + 1 AND f[3] >= 16);
  ELSIF u IN ('MONTH', 'MON', 'MM', 'RM') THEN
    lo := kavro.ora_day_number(f[1], f[2], 1);
    hi := CASE WHEN f[2] < 12 THEN kavro.ora_day_number(f[1], f[2] + 1, 1)
               WHEN f[1] >= 9999 THEN 5373485
               ELSE kavro.ora_day_number(kavro.ora_next_year(f[1]), 1, 1) END;
    up := f[3] >= 16;
  ELSIF u IN ('IW', 'DAY', 'DY', 'D') THEN
    -- Weeks from Monday (IW) or Sunday; DATE's first week from its first day.
    hi := j - CASE WHEN u = 'IW' THEN j % 7 ELSE (j % 7 + 1) % 7 END + 7;
    lo := greatest(hi - 7, 1);
    half := true;
  ELSIF u IN ('WW', 'W') THEN
    first := CASE WHEN u = 'WW' THEN 1 ELSE f[2] END;
    lo := kavro.ora_day_number(f[1], first, 1);
    lo := lo + (j - lo) / 7 * 7;
    hi := lo + 7;
    half := true;
  ELSIF rounding THEN
    RETURN kavro.ora_date_range(oracle.round(d, unit));
  ELSE
    RETURN oracle.trunc(d, unit);
  END IF;
  hi := least(hi, 5373485);
  IF half THEN
    up := 2 * extract(epoch from d - kavro.ora_of_j(lo)) >= (hi - lo) * 86400;
  END IF;
  IF rounding AND up THEN
    IF hi > 5373484 THEN
      RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
    END IF;
    RETURN kavro.ora_of_j(hi);
  END IF;
  RETURN kavro.ora_of_j(lo);
END $$;
-- TRUNC and ROUND to a week by weekday: orafce's, but ROUND to IW goes to the
-- nearest Monday (orafce stays within the ISO year: Friday 31/12/1999 went
-- back to Monday 27/12), and DATE's first week starts on its first day.
CREATE FUNCTION kavro.ora_trunc_week(d timestamp, unit text) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d >= TIMESTAMP '4714-12-02 00:00:00 BC' THEN oracle.trunc(d, unit) ELSE kavro.ora_span_of(d, unit, false) END
$$;
CREATE FUNCTION kavro.ora_round_week(d timestamp, unit text) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN d < TIMESTAMP '4714-12-02 00:00:00 BC' THEN kavro.ora_span_of(d, unit, true)
              WHEN upper(btrim(unit)) = 'IW' THEN kavro.ora_date_range(date_trunc('week', d + interval '3 days 12 hours'))
              ELSE kavro.ora_date_range(oracle.round(d, unit)) END
$$;
-- A unit that is not a literal.
CREATE FUNCTION kavro.ora_trunc_date(d timestamp, unit text) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN upper(btrim(unit)) IN ('IW', 'DAY', 'DY', 'D') THEN kavro.ora_trunc_week(d, unit)
              WHEN d >= TIMESTAMP '1601-01-01' THEN oracle.trunc(d, unit) ELSE kavro.ora_span_of(d, unit, false) END
$$;
CREATE FUNCTION kavro.ora_round_date(d timestamp, unit text) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN upper(btrim(unit)) IN ('IW', 'DAY', 'DY', 'D') THEN kavro.ora_round_week(d, unit)
              WHEN d >= TIMESTAMP '1601-01-01' THEN kavro.ora_date_range(oracle.round(d, unit))
              ELSE kavro.ora_span_of(d, unit, true) END
$$;

-- The RR year of a two-digit year: 00-49 in this or the next century, 50-99 in
-- this or the last, by the current year.
CREATE FUNCTION kavro.ora_rr(yy int) RETURNS int LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN yy < 50 AND extract(year from localtimestamp)::int % 100 >= 50
              THEN (extract(year from localtimestamp)::int / 100 + 1) * 100 + yy
              WHEN yy >= 50 AND extract(year from localtimestamp)::int % 100 < 50
              THEN (extract(year from localtimestamp)::int / 100 - 1) * 100 + yy
              ELSE extract(year from localtimestamp)::int / 100 * 100 + yy END
$$;

-- A DATE of its fields, with Oracle's errors for those out of range.
CREATE FUNCTION kavro.ora_make_date(y int, mo int, d int, h int, mi int, s int) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN y = 0 OR y < -4712 OR y > 9999 THEN
      kavro.ora_raise('ORA-01841: (full) year must be between -4713 and +9999, and not be 0', concat(y, mo, d, h, mi, s))::timestamp
    WHEN mo < 1 OR mo > 12 THEN kavro.ora_raise('ORA-01843: not a valid month', concat(y, mo, d, h, mi, s))::timestamp
    WHEN d < 1 OR d > 31 THEN
      kavro.ora_raise('ORA-01847: day of month must be between 1 and last day of month', concat(y, mo, d, h, mi, s))::timestamp
    WHEN d > kavro.ora_days_in_month(y, mo) OR (y = 1582 AND mo = 10 AND d > 4 AND d < 15) THEN
      kavro.ora_raise('ORA-01839: date not valid for month specified', concat(y, mo, d, h, mi, s))::timestamp
    WHEN h < 0 OR h > 23 THEN kavro.ora_raise('ORA-01850: hour must be between 0 and 23', concat(y, mo, d, h, mi, s))::timestamp
    WHEN mi < 0 OR mi > 59 THEN kavro.ora_raise('ORA-01851: minutes must be between 0 and 59', concat(y, mo, d, h, mi, s))::timestamp
    WHEN s < 0 OR s > 59 THEN kavro.ora_raise('ORA-01852: seconds must be between 0 and 59', concat(y, mo, d, h, mi, s))::timestamp
    WHEN y > 1582 OR (y = 1582 AND (mo > 10 OR (mo = 10 AND d >= 15))) THEN make_timestamp(y, mo, d, h, mi, s)
    ELSE kavro.ora_of_j(kavro.ora_day_number(y, mo, d)) + make_interval(hours => h, mins => mi, secs => s) END
$$;

-- The DATE a TO_DATE match gives: m holds the text of each field f names
-- (YYYY RRRR YY RR MM MON DD DDD J HH24 HH12 HH AM MI SS SSSSS); fields the
-- model leaves out are the current year and month, day 1, midnight.
CREATE FUNCTION kavro.ora_date_of_fields(m text[], f text[]) RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN mon IS NOT NULL AND month_of_name IS NULL THEN kavro.ora_raise('ORA-01843: not a valid month', concat(m, f))::timestamp
    WHEN h12 IS NOT NULL AND (h12::int < 1 OR h12::int > 12) THEN
      kavro.ora_raise('ORA-01849: hour must be between 1 and 12', concat(m, f))::timestamp
    WHEN sssss IS NOT NULL AND sssss::int > 86399 THEN
      kavro.ora_raise('ORA-01853: seconds in day must be between 0 and 86399', concat(m, f))::timestamp
    WHEN ddd IS NOT NULL AND (ddd::int < 1 OR ddd::int > 337 + kavro.ora_days_in_month(year, 2) - CASE WHEN year = 1582 THEN 10 ELSE 0 END) THEN
      kavro.ora_raise('ORA-01848: day of year must be between 1 and 365 (366 for leap year)', concat(m, f))::timestamp
    WHEN j IS NOT NULL AND (j::int < 1 OR j::int > 5373484) THEN
      kavro.ora_raise('ORA-01854: julian date must be between 1 and 5373484', concat(m, f))::timestamp
    WHEN j IS NOT NULL THEN to_timestamp(j, 'J')::timestamp + coalesce(sssss::int, 0) * interval '1 second'
    WHEN ddd IS NOT NULL THEN kavro.ora_make_date(year, 1, 1, 0, 0, 0) + (ddd::int - 1) * interval '1 day'
                              + make_interval(secs => coalesce(sssss::int, hour * 3600 + minute * 60 + second))
    WHEN sssss IS NOT NULL THEN kavro.ora_make_date(year, month, day, 0, 0, 0) + sssss::int * interval '1 second'
    ELSE kavro.ora_make_date(year, month, day, hour, minute, second) END
  FROM (SELECT x.*, coalesce(month_of_number, month_of_name, extract(month from localtimestamp)::int) AS month,
               coalesce(dd::int, 1) AS day,
               CASE WHEN h24 IS NOT NULL THEN h24::int
                    WHEN h12 IS NOT NULL THEN h12::int % 12 + CASE WHEN upper(am) = 'P' THEN 12 ELSE 0 END
                    ELSE 0 END AS hour,
               coalesce(mi::int, 0) AS minute, coalesce(ss::int, 0) AS second
          FROM (SELECT y.*,
                       CASE WHEN yyyy IS NOT NULL THEN yyyy::int
                            WHEN rr IS NOT NULL THEN CASE WHEN length(rr) > 2 THEN rr::int ELSE kavro.ora_rr(rr::int) END
                            WHEN yy IS NOT NULL THEN CASE WHEN length(yy) > 2 THEN yy::int
                                                          ELSE extract(year from localtimestamp)::int / 100 * 100 + yy::int END
                            ELSE extract(year from localtimestamp)::int END AS year,
                       CASE WHEN mm ~ '^[0-9]+$' THEN mm::int END AS month_of_number,
                       coalesce(array_position(ARRAY['JANUARY','FEBRUARY','MARCH','APRIL','MAY','JUNE','JULY','AUGUST',
                                                     'SEPTEMBER','OCTOBER','NOVEMBER','DECEMBER'], upper(mon)),
                                array_position(ARRAY['JAN','FEB','MAR','APR','MAY','JUN','JUL','AUG','SEP','OCT','NOV','DEC'],
                                               upper(mon))) AS month_of_name
                  FROM (SELECT m[array_position(f, 'YYYY')] AS yyyy,
                               coalesce(m[array_position(f, 'RR')], m[array_position(f, 'RRRR')]) AS rr,
                               m[array_position(f, 'YY')] AS yy, m[array_position(f, 'MM')] AS mm,
                               m[array_position(f, 'MON')] AS mon, m[array_position(f, 'DD')] AS dd,
                               m[array_position(f, 'DDD')] AS ddd, m[array_position(f, 'J')] AS j,
                               m[array_position(f, 'HH24')] AS h24,
                               coalesce(m[array_position(f, 'HH12')], m[array_position(f, 'HH')]) AS h12,
                               m[array_position(f, 'AM')] AS am, m[array_position(f, 'MI')] AS mi,
                               m[array_position(f, 'SS')] AS ss, m[array_position(f, 'SSSSS')] AS sssss) y) x) z
$$;

-- TO_DATE(s, model) and the implicit conversion: `full` is the model's
-- pattern, `body` the same without its end (the text goes on: ORA-01830),
-- `loose` the same with every width free (a number of the wrong width under
-- FX: ORA-01862). The patterns' letters ([[:alpha:]]) are the database's
-- whatever collation the text carries ("C" knows ASCII letters only).
CREATE FUNCTION kavro.ora_to_date(s text, "full" text, body text, loose text, fields text[]) RETURNS timestamp
  LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN t IS NULL THEN NULL
    WHEN m IS NULL THEN kavro.ora_raise(CASE
        WHEN loose <> "full" AND t ~ loose THEN 'ORA-01862: the numeric value does not match the length of the format item'
        WHEN t ~ body THEN 'ORA-01830: date format picture ends before converting entire input string'
        WHEN t ~ '[[:alpha:]]' THEN 'ORA-01858: a non-numeric character was found where a numeric was expected'
        ELSE 'ORA-01861: literal does not match format string' END, t)::timestamp
    ELSE kavro.ora_date_of_fields(m, fields) END
  FROM (SELECT s COLLATE "default" AS t) y, LATERAL (SELECT regexp_match(t, "full") AS m) x
$$;

-- The suite's role runs them, and only them (postgres.sql keeps the role
-- check's own functions from it).
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
            WHERE p.pronamespace = 'kavro'::regnamespace AND p.proname LIKE 'ora\_%' LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f);
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO kavro_user', f);
  END LOOP;
END $$;
