// EXTRACTVALUE in a server database: the value of the one node an XPath selects in a stored
// document, its path rewritten (where the statement does not write it) as the program rewrites
// one it reads in the statement (platform/oracle/xpath.cpp): names matched by their local name,
// and with namespace declarations by their namespace too.
#include "platform/oracle/server_library.h"

namespace oracle::server {

const char* xpathSql()
{
    return R"SQL(
-- The text of the one node an XPath selects (an element's first text, an attribute's value),
-- entities read back; Null when nothing matches; ORA-19025 when several do; ORA-31011 when the
-- text is no XML; ORA-31013 when the path is none or selects no nodes (a number, a text).
CREATE OR REPLACE FUNCTION krv.extract_value(doc text, path text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    d xml;
    nodes xml[];
    v text;
BEGIN
    IF doc IS NULL OR path IS NULL THEN RETURN NULL; END IF;
    BEGIN
        d := regexp_replace(doc, '^\s*<\?xml[^>]*\?>', '')::xml;
        -- A step after the path takes nodes only, where the server would answer a number or a text.
        nodes := xpath('(' || path || ')/self::node()', d);
    EXCEPTION
        WHEN invalid_xml_content OR invalid_xml_document OR invalid_text_representation THEN
            RAISE EXCEPTION 'ORA-31011: XML parsing failed' USING ERRCODE = '2200M';
        WHEN SQLSTATE '10608' OR SQLSTATE 'XX000' THEN
            RAISE EXCEPTION 'ORA-31013: Invalid XPATH expression: %', path USING ERRCODE = '22000';
    END;
    IF cardinality(nodes) > 1 THEN
        RAISE EXCEPTION 'ORA-19025: EXTRACTVALUE returns value of only one node' USING ERRCODE = '22000';
    END IF;
    v := nodes[1]::text;
    IF left(v, 1) = '<' THEN v := (xpath('(' || path || ')/text()', d))[1]::text; END IF;
    RETURN NULLIF(replace(replace(replace(replace(replace(v, '&lt;', '<'), '&gt;', '>'), '&quot;', '"'), '&apos;', ''''), '&amp;', '&'), '');
END $$;

-- A path without declarations: each step's name matched by its local name.
CREATE OR REPLACE FUNCTION krv.local_name_path(path text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[];
    s text;
    out text[] := '{}';
BEGIN
    IF path IS NULL THEN RETURN NULL; END IF;
    FOREACH s IN ARRAY string_to_array(path, '/') LOOP
        m := regexp_match(s, '^([A-Za-z_][A-Za-z0-9_.-]*)(\[.*\])?$');
        IF m IS NOT NULL AND m[1] <> 'text' THEN s := '*[local-name()=''' || m[1] || ''']' || COALESCE(m[2], ''); END IF;
        out := array_append(out, s);
    END LOOP;
    RETURN array_to_string(out, '/');
END $$;

CREATE OR REPLACE FUNCTION krv.xpath_literal(t text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF strpos(t, '''') = 0 THEN RETURN '''' || t || ''''; END IF;
    IF strpos(t, '"') = 0 THEN RETURN '"' || t || '"'; END IF;
    RAISE EXCEPTION 'ORA-31013: Invalid XPATH expression: namespace %', t USING ERRCODE = '22000';
END $$;

-- The namespace declarations (`xmlns="uri" xmlns:p="uri"`) as pairs of prefix ('' the default)
-- and namespace.
CREATE OR REPLACE FUNCTION krv.namespace_declarations(ns text) RETURNS text[] LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    one constant text := '^\s*xmlns(?::([A-Za-z_][A-Za-z0-9_.-]*))?\s*=\s*(?:"([^"]*)"|''([^'']*)'')\s*';
    rest text := ns;
    m text[];
    out text[] := '{}';
BEGIN
    WHILE rest !~ '^\s*$' LOOP
        m := regexp_match(rest, one);
        IF m IS NULL THEN
            RAISE EXCEPTION 'ORA-31013: Invalid XPATH expression: namespace declarations ''%''', ns USING ERRCODE = '22000';
        END IF;
        out := out || ARRAY[COALESCE(m[1], ''), COALESCE(m[2], m[3])];
        rest := substr(rest, length(substring(rest FROM '^(\s*xmlns(?::[A-Za-z_][A-Za-z0-9_.-]*)?\s*=\s*(?:"[^"]*"|''[^'']*'')\s*)')) + 1);
    END LOOP;
    RETURN out;
END $$;

-- The namespace a prefix ('' the default) is declared for, the last declaration winning; Null
-- for the default when none is declared.
CREATE OR REPLACE FUNCTION krv.namespace_of(decls text[], prefix text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    FOR i IN REVERSE cardinality(decls) - 1 .. 1 BY 2 LOOP
        IF decls[i] = prefix THEN RETURN decls[i + 1]; END IF;
    END LOOP;
    IF prefix = '' THEN RETURN ''; END IF;
    RAISE EXCEPTION 'ORA-31013: Invalid XPATH expression: namespace prefix % is not declared', prefix USING ERRCODE = '22000';
END $$;

-- A path with declarations: each name test matched by its local name and namespace (an element's
-- name without a prefix the default namespace's), a name after a value read as an operator.
CREATE OR REPLACE FUNCTION krv.namespace_free_path(path text, ns text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    decls text[];
    out text := '';
    n int := length(path);
    i int := 1;
    k int;
    j int;
    nx int;
    c text;
    prefix text;
    local text;
    any_local boolean;
    after_value boolean := false;
    attr boolean := false;
BEGIN
    IF path IS NULL THEN RETURN NULL; END IF;
    IF ns IS NULL THEN RETURN krv.local_name_path(path); END IF;
    decls := krv.namespace_declarations(ns);
    WHILE i <= n LOOP
        c := substr(path, i, 1);
        IF c IN ('''', '"') THEN
            k := strpos(substr(path, i + 1), c);
            IF k = 0 THEN RAISE EXCEPTION 'ORA-31013: Invalid XPATH expression: %', path USING ERRCODE = '22000'; END IF;
            out := out || substr(path, i, k + 1);
            i := i + k + 1;
            after_value := true;
        ELSIF c = '$' THEN
            k := i + 1;
            WHILE k <= n AND substr(path, k, 1) ~ '[A-Za-z0-9_.:-]' LOOP k := k + 1; END LOOP;
            out := out || substr(path, i, k - i);
            i := k;
            after_value := true;
        ELSIF c ~ '[A-Za-z_]' THEN
            k := i;
            WHILE k <= n AND substr(path, k, 1) ~ '[A-Za-z0-9_.-]' LOOP k := k + 1; END LOOP;
            prefix := NULL;
            local := substr(path, i, k - i);
            any_local := false;
            IF k + 1 <= n AND substr(path, k, 1) = ':' AND substr(path, k + 1, 1) <> ':' THEN
                prefix := local;
                IF substr(path, k + 1, 1) = '*' THEN
                    any_local := true;
                    k := k + 2;
                ELSE
                    j := k + 1;
                    WHILE j <= n AND substr(path, j, 1) ~ '[A-Za-z0-9_.-]' LOOP j := j + 1; END LOOP;
                    local := substr(path, k + 1, j - k - 1);
                    k := j;
                END IF;
            END IF;
            nx := k;
            WHILE nx <= n AND substr(path, nx, 1) ~ '\s' LOOP nx := nx + 1; END LOOP;
            IF after_value AND prefix IS NULL AND local IN ('and', 'or', 'div', 'mod') THEN
                out := out || local;
                after_value := false;
            ELSIF substr(path, nx, 1) = '(' THEN
                out := out || substr(path, i, k - i);
                after_value := false;
            ELSIF substr(path, nx, 2) = '::' THEN
                out := out || local || '::';
                attr := local = 'attribute';
                after_value := false;
                i := nx + 2;
                CONTINUE;
            ELSE
                IF any_local THEN
                    out := out || '*[namespace-uri()=' || krv.xpath_literal(krv.namespace_of(decls, prefix)) || ']';
                ELSIF attr AND prefix IS NULL THEN
                    out := out || local;
                ELSE
                    out := out || '*[local-name()=''' || local || ''' and namespace-uri()='
                               || krv.xpath_literal(krv.namespace_of(decls, COALESCE(prefix, ''))) || ']';
                END IF;
                after_value := true;
            END IF;
            attr := false;
            i := k;
        ELSIF c = '@' THEN
            out := out || c;
            attr := true;
            after_value := false;
            i := i + 1;
        ELSIF c = '*' THEN
            out := out || c;
            after_value := NOT after_value;
            attr := false;
            i := i + 1;
        ELSIF c ~ '[0-9.]' OR c IN (')', ']') THEN
            k := i + 1;
            IF c ~ '[0-9.]' THEN
                WHILE k <= n AND substr(path, k, 1) ~ '[0-9.]' LOOP k := k + 1; END LOOP;
            END IF;
            out := out || substr(path, i, k - i);
            i := k;
            after_value := true;
        ELSE
            out := out || c;
            IF c !~ '\s' THEN after_value := false; END IF;
            i := i + 1;
        END IF;
    END LOOP;
    RETURN out;
END $$;
)SQL";
}

} // namespace oracle::server
