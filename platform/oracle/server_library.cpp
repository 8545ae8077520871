// What the engine installs in a server database before anything else: the catalogue of Oracle
// objects, DUAL, and the functions of our own that the server's SQL calls where PostgreSQL and
// orafce do not answer as Oracle does (number and date texts by the session's NLS settings, the
// session's SYSDATE and USER, a text's length checked against its column).
#include "platform/oracle/server_library.h"

#include <QByteArray>

namespace oracle::server {

int libraryVersion() { return 22; }

namespace {

// The catalogue of Oracle objects, DUAL, and the session's clock and user.
const char* catalogueSql()
{
    return R"SQL(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS krv;
CREATE TABLE IF NOT EXISTS krv.objects (schema_name text NOT NULL, object_name text NOT NULL, kind text NOT NULL,
    preserve_rows integer DEFAULT 0, PRIMARY KEY (schema_name, object_name));
CREATE TABLE IF NOT EXISTS krv.columns (schema_name text NOT NULL, object_name text NOT NULL, position integer NOT NULL,
    column_name text NOT NULL, oracle_type text, not_null integer, hidden integer, default_sql text,
    PRIMARY KEY (schema_name, object_name, position));
CREATE TABLE IF NOT EXISTS krv.library (version integer NOT NULL);

-- What the catalogue holds is named by a stamp that any change of it writes anew (in the changing
-- transaction): a program that read a catalogue of this stamp before, from this database or from a
-- copy of it (CREATE DATABASE ... TEMPLATE), knows what it holds without reading it again.
CREATE TABLE IF NOT EXISTS krv.catalogue_stamp (stamp text NOT NULL);
INSERT INTO krv.catalogue_stamp SELECT gen_random_uuid()::text WHERE NOT EXISTS (SELECT 1 FROM krv.catalogue_stamp);
CREATE OR REPLACE FUNCTION krv.new_catalogue_stamp() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE krv.catalogue_stamp SET stamp = gen_random_uuid()::text;
    RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER objects_stamp AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON krv.objects
    FOR EACH STATEMENT EXECUTE FUNCTION krv.new_catalogue_stamp();
CREATE OR REPLACE TRIGGER columns_stamp AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON krv.columns
    FOR EACH STATEMENT EXECUTE FUNCTION krv.new_catalogue_stamp();

CREATE SCHEMA IF NOT EXISTS "SYS";
CREATE TABLE IF NOT EXISTS "SYS"."DUAL" ("DUMMY" varchar(1));
INSERT INTO "SYS"."DUAL" SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM "SYS"."DUAL");
INSERT INTO krv.objects VALUES ('SYS', 'DUAL', 'TABLE', 0) ON CONFLICT DO NOTHING;
INSERT INTO krv.columns VALUES ('SYS', 'DUAL', 0, 'DUMMY', 'VARCHAR2(1)', 0, 0, NULL) ON CONFLICT DO NOTHING;

CREATE OR REPLACE FUNCTION krv.setting(name text, fallback text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting(name, true), ''), fallback) $$;

-- SYSDATE: the server's clock at the statement, to the second it is in (never rounded up to
-- the next), or the session's fixed value.
CREATE OR REPLACE FUNCTION krv.sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT COALESCE(NULLIF(current_setting('korvel.sysdate', true), '')::timestamp(0), date_trunc('second', statement_timestamp())::timestamp(0)) $$;
CREATE OR REPLACE FUNCTION krv.session_user() RETURNS text LANGUAGE sql STABLE AS
$$ SELECT krv.setting('korvel.user', upper(session_user::text)) $$;
CREATE OR REPLACE FUNCTION krv.session_uid() RETURNS numeric LANGUAGE sql STABLE AS
$$ SELECT krv.setting('korvel.uid', '0')::numeric $$;
)SQL";
}

// Numbers and dates as text and back, by the session's NLS settings.
const char* textsSql()
{
    return R"SQL(
-- The power of ten of a number's first digit, counted from its text (log() rounds near powers of ten).
CREATE OR REPLACE FUNCTION krv.exp10(n numeric) RETURNS integer LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN abs(n) >= 1 THEN length(trunc(abs(n))::text) - 1
               ELSE -1 - length(substring(abs(n)::text from '^0\.(0*)')) END $$;

-- A NUMBER holds 20 digits of base 100 (38 to 40 decimal digits, by where the point falls).
CREATE OR REPLACE FUNCTION krv.sig40(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN n = 0 THEN 0::numeric ELSE trim_scale(round(n, 38 - 2 * floor(krv.exp10(n) / 2.0)::int)) END $$;

-- A number's text as Oracle writes it without a format: no trailing zeros, no zero before the
-- decimal character, which is the session's; past 40 digits, as a power of ten.
CREATE OR REPLACE FUNCTION krv.num_text(n numeric) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN n IS NULL THEN NULL
     WHEN abs(n) >= 1e40 THEN replace(trim_scale(n / power(10::numeric, krv.exp10(n)))::text, '.', krv.setting('korvel.nls_decimal', ','))
                              || 'E+' || krv.exp10(n)
     ELSE replace(regexp_replace(trim_scale(krv.sig40(n))::text, '^(-?)0\.', '\1.'), '.', krv.setting('korvel.nls_decimal', ','))
   END $$;

-- Oracle's date format models where PostgreSQL's differ.
-- A date format model in the server's terms; one with a word that is no element of Oracle's
-- models is ORA-01821, as Oracle refuses it (the server would write the word as it is).
CREATE OR REPLACE FUNCTION krv.date_format(fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    u text := upper(fmt);
    n integer := length(fmt);
    i integer := 1;
    q integer;
    e text;
    found boolean;
    -- Longest first, so that MONTH is not read as MON and a TH.
    names constant text[] := ARRAY['SYYYY', 'SSSSS', 'Y,YYY', 'MONTH', 'YYYY', 'RRRR', 'IYYY', 'HH24', 'HH12', 'A.M.', 'P.M.', 'A.D.', 'B.C.',
        'YYY', 'IYY', 'MON', 'DDD', 'DAY', 'SCC', 'YY', 'RR', 'IY', 'MM', 'RM', 'DD', 'DY', 'HH', 'MI', 'SS', 'CC', 'WW', 'IW', 'AM', 'PM',
        'AD', 'BC', 'FM', 'FX', 'Y', 'I', 'D', 'Q', 'W', 'J'];
BEGIN
    IF fmt IS NULL OR fmt IN ('DD/MM/YYYY', 'DD/MM/RRRR', 'DD/MM/YYYY HH24:MI:SS', 'DD/MM/RRRR HH24:MI:SS', 'HH24:MI:SS', 'HH24:MI', 'YYYY-MM-DD', 'YYYYMMDD') THEN
        RETURN replace(replace(fmt, 'RRRR', 'YYYY'), 'RR', 'YY');
    END IF;
    WHILE i <= n LOOP
        IF substr(fmt, i, 1) = '"' THEN
            q := strpos(substr(fmt, i + 1), '"');
            IF q = 0 THEN RAISE EXCEPTION 'ORA-01821: date format not recognized' USING ERRCODE = '22007'; END IF;
            i := i + q + 1;
        ELSIF substr(fmt, i, 1) !~ '^[[:alnum:]]$' THEN
            i := i + 1;
        ELSE
            found := false;
            FOREACH e IN ARRAY names LOOP
                IF substr(u, i, length(e)) = e THEN
                    i := i + length(e);
                    found := true;
                    EXIT;
                END IF;
            END LOOP;
            IF NOT found THEN RAISE EXCEPTION 'ORA-01821: date format not recognized' USING ERRCODE = '22007'; END IF;
        END IF;
    END LOOP;
    RETURN replace(replace(fmt, 'RRRR', 'YYYY'), 'RR', 'YY');
END $$;

-- G and D of a number format model are the session's characters, not the server's locale's.
CREATE OR REPLACE FUNCTION krv.number_format(fmt text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT replace(replace(upper(fmt), 'D', '"' || krv.setting('korvel.nls_decimal', ',') || '"'),
                  'G', '"' || krv.setting('korvel.nls_group', '.') || '"') $$;

-- The decimal and group characters an NLS argument of TO_CHAR or TO_NUMBER gives (Nulls: the
-- session's); an argument that is no NLS parameter is ORA-12702.
CREATE OR REPLACE FUNCTION krv.nls_numeric(nls text, OUT dchar text, OUT gchar text) LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[] := regexp_match(nls, '^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(.)(.)''\s*$', 'i');
BEGIN
    IF m IS NOT NULL THEN
        dchar := m[1];
        gchar := m[2];
    ELSIF nls IS NOT NULL AND nls !~* '^\s*NLS_(CURRENCY|ISO_CURRENCY|DATE_LANGUAGE)\s*=' THEN
        RAISE EXCEPTION 'ORA-12702: invalid NLS parameter string used in SQL function' USING ERRCODE = '22023';
    END IF;
END $$;

CREATE OR REPLACE FUNCTION krv.to_char(n numeric) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.num_text(n) $$;
CREATE OR REPLACE FUNCTION krv.to_char(n numeric, fmt text, nls text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN fmt IS NULL THEN NULL
          WHEN upper(fmt) IN ('TM', 'TM9', 'TME') THEN replace(krv.num_text(n), krv.setting('korvel.nls_decimal', ','), COALESCE(x.dchar, krv.setting('korvel.nls_decimal', ',')))
          -- The connection's lc_numeric is C: D and G come out as '.' and ',', then become the session's.
          WHEN upper(fmt) ~ '[DG]' THEN NULLIF(translate(to_char(n, fmt), '.,', COALESCE(x.dchar, krv.setting('korvel.nls_decimal', ','))
                                                                             || COALESCE(x.gchar, krv.setting('korvel.nls_group', '.'))), '')
          ELSE NULLIF(to_char(n, fmt), '') END
   FROM krv.nls_numeric(nls) x $$;
-- Without an NLS argument, as the one above with the session's characters: one expression the
-- planner writes into the calling query (a format given as a literal leaves the server's to_char
-- alone), where the one above runs as a query of its own for each row.
CREATE OR REPLACE FUNCTION krv.to_char(n numeric, fmt text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN fmt IS NULL THEN NULL
          WHEN upper(fmt) IN ('TM', 'TM9', 'TME') THEN krv.num_text(n)
          WHEN upper(fmt) ~ '[DG]' THEN NULLIF(translate(to_char(n, fmt), '.,', krv.setting('korvel.nls_decimal', ',') || krv.setting('korvel.nls_group', '.')), '')
          ELSE NULLIF(to_char(n, fmt), '') END $$;
CREATE OR REPLACE FUNCTION krv.to_char(d timestamp) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT to_char(d, krv.date_format(krv.setting('korvel.nls_date_format', 'DD/MM/RRRR'))) $$;
CREATE OR REPLACE FUNCTION krv.to_char(d timestamp, fmt text) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT NULLIF(to_char(d, krv.date_format(fmt)), '') $$;
CREATE OR REPLACE FUNCTION krv.to_char(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT t $$;

-- A value handed to a function of text whose type only the server knows (a bind, a choice among
-- binds): the text Oracle converts it to, by the type it has. A RAW's is its hexadecimal digits.
CREATE OR REPLACE FUNCTION krv.text_value(d timestamp) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.to_char(d) $$;
CREATE OR REPLACE FUNCTION krv.text_value(d timestamptz) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.to_char(d::timestamp) $$;
CREATE OR REPLACE FUNCTION krv.text_value(n numeric) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.num_text(n) $$;
CREATE OR REPLACE FUNCTION krv.text_value(n integer) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.num_text(n) $$;
CREATE OR REPLACE FUNCTION krv.text_value(n bigint) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.num_text(n) $$;
CREATE OR REPLACE FUNCTION krv.text_value(n double precision) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.num_text(n::numeric) $$;
CREATE OR REPLACE FUNCTION krv.text_value(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT t $$;
CREATE OR REPLACE FUNCTION krv.text_value(b bytea) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(upper(encode(b, 'hex')), '') $$;

-- A text as a number by the session's decimal character (a point where that is a comma is none);
-- blanks alone are Null; anything else is ORA-01722.
CREATE OR REPLACE FUNCTION krv.to_number(t text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text := btrim(t);
    d text := krv.setting('korvel.nls_decimal', ',');
BEGIN
    IF v IS NULL OR v = '' THEN RETURN NULL; END IF;
    IF d <> '.' AND position('.' IN v) > 0 THEN
        RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
    END IF;
    v := replace(v, d, '.');
    IF v !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN
        RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
    END IF;
    RETURN v::numeric;
END $$;
-- With a model: its point and comma are themselves (the decimal point, the group separator), its
-- D and G the session's characters.
CREATE OR REPLACE FUNCTION krv.to_number(t text, fmt text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    v text := btrim(t);
    d text := CASE WHEN position('.' IN fmt) > 0 THEN '.' ELSE krv.setting('korvel.nls_decimal', ',') END;
BEGIN
    IF v IS NULL OR v = '' THEN RETURN NULL; END IF;
    IF position(',' IN fmt) > 0 THEN
        v := replace(v, ',', '');
    ELSIF position('G' IN upper(fmt)) > 0 THEN
        v := replace(v, krv.setting('korvel.nls_group', '.'), '');
    END IF;
    IF d <> '.' THEN
        IF position('.' IN v) > 0 THEN
            RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
        END IF;
        v := replace(v, d, '.');
    END IF;
    IF v !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' THEN
        RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
    END IF;
    RETURN v::numeric;
END $$;
CREATE OR REPLACE FUNCTION krv.to_number(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n $$;
CREATE OR REPLACE FUNCTION krv.to_number(t text, fmt text, nls text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
    x record := krv.nls_numeric(nls);
    v text := btrim(t);
BEGIN
    IF x.dchar IS NULL THEN RETURN krv.to_number(t, fmt); END IF;
    IF v IS NULL OR v = '' THEN RETURN NULL; END IF;
    v := replace(v, x.gchar, '');
    v := replace(v, x.dchar, '.');
    IF v !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' THEN
        RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02';
    END IF;
    RETURN v::numeric;
END $$;

-- A value of a type known only when it runs (a bind, a choice among binds) where a number is
-- wanted, as TO_NUMBER of its text: a number the program bound comes as the number its text
-- reads back to, and goes as it is (no text and parse of each of an item's number columns); a
-- text by the session's decimal character; anything else is ORA-01722.
CREATE OR REPLACE FUNCTION krv.number_value(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n $$;
CREATE OR REPLACE FUNCTION krv.number_value(n integer) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n::numeric $$;
CREATE OR REPLACE FUNCTION krv.number_value(n bigint) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n::numeric $$;
CREATE OR REPLACE FUNCTION krv.number_value(n double precision) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(krv.text_value(n)) $$;
CREATE OR REPLACE FUNCTION krv.number_value(t text) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(t) $$;
CREATE OR REPLACE FUNCTION krv.number_value(d timestamp) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(krv.text_value(d)) $$;
CREATE OR REPLACE FUNCTION krv.number_value(d timestamptz) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(krv.text_value(d)) $$;
CREATE OR REPLACE FUNCTION krv.number_value(b bytea) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(krv.text_value(b)) $$;
)SQL";
}

// Binds that may be a date, a number or a text; NEXT_DAY, TRUNC and ROUND of dates.
const char* bindsSql()
{
    return R"SQL(

-- A bind plus or minus a number: a date moves by days, a number (or a number's text) adds.
CREATE OR REPLACE FUNCTION krv.plus_value(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT (d + n * interval '1 day')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION krv.plus_value(a numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a + n $$;
CREATE OR REPLACE FUNCTION krv.plus_value(t text, n numeric) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(t) + n $$;
CREATE OR REPLACE FUNCTION krv.minus_value(d timestamp, n numeric) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT (d - n * interval '1 day')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION krv.minus_value(a numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a - n $$;
CREATE OR REPLACE FUNCTION krv.minus_value(t text, n numeric) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT krv.to_number(t) - n $$;
CREATE OR REPLACE FUNCTION krv.minus_value(d timestamp, e timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT EXTRACT(EPOCH FROM (d - e))::numeric / 86400 $$;
CREATE OR REPLACE FUNCTION krv.minus_value(n numeric, d timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF n IS NULL OR d IS NULL THEN RETURN NULL; END IF;
    RAISE EXCEPTION 'ORA-00932: inconsistent datatypes: expected NUMBER got DATE' USING ERRCODE = '42804';
END $$;
CREATE OR REPLACE FUNCTION krv.plus_value(n numeric, d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT (d + n * interval '1 day')::timestamp(0) $$;

-- TO_CHAR of a text bind with a format reads it as a number.
CREATE OR REPLACE FUNCTION krv.to_char(t text, fmt text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.to_char(krv.to_number(t), fmt) $$;
CREATE OR REPLACE FUNCTION krv.to_char(t text, fmt text, nls text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT krv.to_char(krv.to_number(t), fmt, nls) $$;

CREATE OR REPLACE FUNCTION krv.div(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT krv.sig40(round(a, 60) / b) $$;

-- NEXT_DAY by the day's name in Portuguese (the module's date language) or English.
CREATE OR REPLACE FUNCTION krv.next_day(d timestamp, name text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    k text := upper(left(translate(btrim(name), 'áÁ', 'aA'), 3));
    dow integer;
BEGIN
    IF d IS NULL OR name IS NULL THEN RETURN NULL; END IF;
    dow := CASE k WHEN 'DOM' THEN 0 WHEN 'SUN' THEN 0 WHEN 'SEG' THEN 1 WHEN 'MON' THEN 1 WHEN 'TER' THEN 2 WHEN 'TUE' THEN 2
                  WHEN 'QUA' THEN 3 WHEN 'WED' THEN 3 WHEN 'QUI' THEN 4 WHEN 'THU' THEN 4 WHEN 'SEX' THEN 5 WHEN 'FRI' THEN 5
                  WHEN 'SAB' THEN 6 WHEN 'SAT' THEN 6 END;
    IF dow IS NULL THEN RAISE EXCEPTION 'ORA-01846: not a valid day of the week' USING ERRCODE = '22023'; END IF;
    RETURN (d + ((dow - extract(dow FROM d)::integer + 6) % 7 + 1) * interval '1 day')::timestamp(0);
END $$;

CREATE OR REPLACE FUNCTION krv.to_date(t text, fmt text) RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN btrim(t) = '' THEN NULL ELSE to_timestamp(t, krv.date_format(fmt))::timestamp(0) END $$;
CREATE OR REPLACE FUNCTION krv.to_date(t text) RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT krv.to_date(t, krv.setting('korvel.nls_date_format', 'DD/MM/RRRR')) $$;
CREATE OR REPLACE FUNCTION krv.to_date(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT d::timestamp(0) $$;
CREATE OR REPLACE FUNCTION krv.to_date(t text, fmt text, nls text) RETURNS timestamp(0) LANGUAGE sql STABLE AS
$$ SELECT krv.to_date(t, fmt) FROM krv.nls_numeric(nls) $$;

-- The first day (hour, minute) of the period a date format names, as TRUNC(date, fmt).
CREATE OR REPLACE FUNCTION krv.trunc_date(d timestamp, fmt text DEFAULT 'DD') RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS
$$ SELECT date_trunc(CASE upper(fmt)
        WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'Y' THEN 'year' WHEN 'RRRR' THEN 'year'
        WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month'
        WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute'
        ELSE 'day' END, d)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION krv.round_date(d timestamp, fmt text DEFAULT 'DD') RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN upper(fmt) IN ('DD', 'DDD', 'J') THEN date_trunc('day', d + interval '12 hours')::timestamp(0)
          ELSE krv.trunc_date(d, fmt) END $$;

-- TRUNC and ROUND of a bind: of a date, its day; of a number (or a number's text), the integer.
CREATE OR REPLACE FUNCTION krv.trunc_value(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT krv.trunc_date(d) $$;
CREATE OR REPLACE FUNCTION krv.trunc_value(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(n) $$;
CREATE OR REPLACE FUNCTION krv.trunc_value(t text) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT trunc(krv.to_number(t)) $$;
CREATE OR REPLACE FUNCTION krv.round_value(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT krv.round_date(d) $$;
CREATE OR REPLACE FUNCTION krv.round_value(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT round(n) $$;
CREATE OR REPLACE FUNCTION krv.round_value(t text) RETURNS numeric LANGUAGE sql STABLE AS $$ SELECT round(krv.to_number(t)) $$;
)SQL";
}

// The database links' sequences and catalogue.
const char* linksSql()
{
    return R"SQL(
-- A sequence of a database link, drawn in the linked database through the session's own
-- connection to it (CURRVAL is that connection's, as Oracle's is the remote session's).
CREATE OR REPLACE FUNCTION krv.link_sequence(server text, seq text, next boolean) RETURNS numeric LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v numeric;
BEGIN
    IF NOT (server = ANY (COALESCE(dblink_get_connections(), '{}'::text[]))) THEN PERFORM dblink_connect(server, server); END IF;
    SELECT t.v INTO v FROM dblink(server, format('SELECT %s(%L)::numeric', CASE WHEN next THEN 'nextval' ELSE 'currval' END, seq)) AS t(v numeric);
    RETURN v;
END $$;

-- The database links this database declares (the foreign servers the engine made for them).
CREATE OR REPLACE VIEW "SYS"."ALL_DB_LINKS" AS
    SELECT 'PUBLIC'::varchar(128) AS "OWNER", upper(substr(srvname, 10))::varchar(128) AS "DB_LINK", NULL::varchar(128) AS "USERNAME",
           array_to_string(srvoptions, ' ')::varchar(2000) AS "HOST"
      FROM pg_foreign_server WHERE srvname LIKE 'krv\_link\_%';
INSERT INTO krv.objects VALUES ('SYS', 'ALL_DB_LINKS', 'VIEW', 0) ON CONFLICT DO NOTHING;
INSERT INTO krv.columns VALUES ('SYS', 'ALL_DB_LINKS', 0, 'OWNER', 'VARCHAR2(128)', 0, 0, NULL), ('SYS', 'ALL_DB_LINKS', 1, 'DB_LINK', 'VARCHAR2(128)', 0, 0, NULL),
    ('SYS', 'ALL_DB_LINKS', 2, 'USERNAME', 'VARCHAR2(128)', 0, 0, NULL), ('SYS', 'ALL_DB_LINKS', 3, 'HOST', 'VARCHAR2(2000)', 0, 0, NULL) ON CONFLICT DO NOTHING;
)SQL";
}

// Values handed to a routine or written into a column.
const char* writesSql()
{
    return R"SQL(
-- A bind handed to a routine that takes a date: a date as it is, a text by the session's format.
CREATE OR REPLACE FUNCTION krv.date_value(d timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS $$ SELECT d::timestamp(0) $$;
CREATE OR REPLACE FUNCTION krv.date_value(t text) RETURNS timestamp(0) LANGUAGE sql STABLE AS $$ SELECT krv.to_date(t) $$;
CREATE OR REPLACE FUNCTION krv.date_value(n numeric) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF n IS NULL THEN RETURN NULL; END IF;
    RAISE EXCEPTION 'ORA-00932: inconsistent datatypes: expected DATE got NUMBER' USING ERRCODE = '42804';
END $$;

-- A text written into a VARCHAR2(n): longer is refused, naming the column as Oracle does.
-- Its cost is a comparison's: at the planner's default for PL/pgSQL (100 operators) a statement
-- writing many text columns from binds looked dearer planned once for any values than planned
-- anew with them folded in, and the server planned such an UPDATE at every run.
CREATE OR REPLACE FUNCTION krv.fit_text(v text, n integer, col text) RETURNS text LANGUAGE plpgsql IMMUTABLE COST 1 AS $$
BEGIN
    IF length(v) > n THEN
        RAISE EXCEPTION 'ORA-12899: value too large for column % (actual: %, maximum: %)', col, length(v), n USING ERRCODE = '22001';
    END IF;
    RETURN v;
END $$;
)SQL";
}

} // namespace

// The pieces once, in the order they install: later functions call earlier ones.
const char* librarySql()
{
    static const QByteArray sql = QByteArray(catalogueSql()) + textsSql() + bindsSql() + xpathSql() + linksSql() + writesSql();
    return sql.constData();
}

} // namespace oracle::server
