#!/usr/bin/env python3
"""Generate src/ifc/schema/schema_tables.cpp from an IFC4 EXPRESS schema.

Usage: tools/gen_schema.py IFC4.exp [output.cpp]

Only what a STEP reader and writer needs is kept: defined types, enumerations,
selects and entities with their flattened explicit attributes. Functions,
rules, INVERSE, UNIQUE and WHERE clauses are dropped. Rows refer to each other
through named constants rather than numbers, so that a schema edit changes a few
lines of the output.
"""

import hashlib
import os
import re
import sys

SIMPLE_KINDS = {
    "BOOLEAN": "Boolean",
    "LOGICAL": "Logical",
    "INTEGER": "Integer",
    "REAL": "Real",
    "NUMBER": "Number",
    "STRING": "String",
    "BINARY": "Binary",
}
AGGREGATE_KINDS = {"LIST": "List", "SET": "Set", "ARRAY": "Array", "BAG": "Bag"}


class SchemaError(Exception):
    pass


# ---------------------------------------------------------------- lexing


def strip_comments(text):
    """Removes (* *) and -- comments, leaving quoted strings untouched."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "'":
            j = i + 1
            while j < n:
                if text[j] == "'":
                    if j + 1 < n and text[j + 1] == "'":
                        j += 2
                        continue
                    break
                j += 1
            out.append(text[i : j + 1])
            i = j + 1
        elif text.startswith("(*", i):
            j = text.find("*)", i + 2)
            if j < 0:
                raise SchemaError("unterminated comment at offset %d" % i)
            out.append(" ")
            i = j + 2
        elif text.startswith("--", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        else:
            out.append(c)
            i += 1
    return "".join(out)


TOKEN_RE = re.compile(r"'(?:[^']|'')*'|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?|\w+|:=|<\*|\S")


def tokenize(text):
    return TOKEN_RE.findall(text)


def split_statements(tokens):
    """Splits a token list at top-level ';' (parentheses and brackets counted)."""
    stmts, cur, depth = [], [], 0
    for t in tokens:
        if t in "([":
            depth += 1
        elif t in ")]":
            depth -= 1
        if t == ";" and depth == 0:
            stmts.append(cur)
            cur = []
        else:
            cur.append(t)
    if cur:
        stmts.append(cur)
    return stmts


# ---------------------------------------------------------------- types
# A parsed type is ("simple", KIND, width, fixed) | ("named", Name) |
# ("aggr", KIND, lower, upper, unique, optional_elements, element). A width (STRING(255),
# STRING(22) FIXED) is kept for defined types, where IFC4 declares every one.


def parse_bound(tokens):
    if len(tokens) == 1 and tokens[0].isdigit():
        return int(tokens[0])
    return None


def parse_type(tokens, pos, where):
    """Parses an underlying type starting at tokens[pos]; returns (type, next_pos)."""
    if pos >= len(tokens):
        raise SchemaError("%s: missing type" % where)
    word = tokens[pos].upper()
    if word in AGGREGATE_KINDS:
        pos += 1
        lower, upper = 0, -1
        if pos < len(tokens) and tokens[pos] == "[":
            close = pos
            depth = 0
            colon = None
            while True:
                close += 1
                if close >= len(tokens):
                    raise SchemaError("%s: unterminated bound" % where)
                t = tokens[close]
                if t in "([":
                    depth += 1
                elif t == ")" or (t == "]" and depth > 0):
                    depth -= 1
                elif t == "]":
                    break
                elif t == ":" and depth == 0 and colon is None:
                    colon = close
            if colon is None:
                raise SchemaError("%s: bound without ':'" % where)
            lo = parse_bound(tokens[pos + 1 : colon])
            hi = parse_bound(tokens[colon + 1 : close])
            lower = lo if lo is not None else 0
            upper = hi if hi is not None else -1
            pos = close + 1
        if pos >= len(tokens) or tokens[pos].upper() != "OF":
            raise SchemaError("%s: expected OF after %s" % (where, word))
        pos += 1
        optional = unique = False
        while pos < len(tokens) and tokens[pos].upper() in ("OPTIONAL", "UNIQUE"):
            if tokens[pos].upper() == "OPTIONAL":
                optional = True
            else:
                unique = True
            pos += 1
        element, pos = parse_type(tokens, pos, where)
        return ("aggr", AGGREGATE_KINDS[word], lower, upper, unique, optional, element), pos
    if word in SIMPLE_KINDS:
        pos += 1
        width, fixed = None, False
        if pos < len(tokens) and tokens[pos] == "(":  # width: STRING(255), REAL(6)
            close = tokens.index(")", pos)
            width = parse_bound(tokens[pos + 1 : close])
            pos = close + 1
        if pos < len(tokens) and tokens[pos].upper() == "FIXED":
            fixed = True
            pos += 1
        if word != "STRING":  # a REAL's is its precision; no BINARY of IFC4 has one
            width, fixed = None, False
        elif fixed and width is None:
            raise SchemaError("%s: FIXED without a width" % where)
        return ("simple", SIMPLE_KINDS[word], width, fixed), pos
    if re.match(r"^[A-Za-z_]\w*$", tokens[pos]):
        return ("named", tokens[pos]), pos + 1
    raise SchemaError("%s: unexpected token %r in type" % (where, tokens[pos]))


def parse_name_list(tokens, pos, where):
    """Parses '(A, B, C)' at tokens[pos]; returns (names, next_pos)."""
    if tokens[pos] != "(":
        raise SchemaError("%s: expected '('" % where)
    names = []
    pos += 1
    while tokens[pos] != ")":
        if tokens[pos] != ",":
            names.append(tokens[pos])
        pos += 1
    return names, pos + 1


# ---------------------------------------------------------------- blocks


class Schema:
    def __init__(self):
        self.defined = {}  # name -> parsed type
        self.enums = {}  # name -> [words]
        self.selects = {}  # name -> [member names]
        self.entities = {}  # name -> dict


def parse_type_block(schema, tokens):
    # TYPE Name = underlying ; [WHERE ...]
    name = tokens[1]
    where = "TYPE " + name
    if tokens[2] != "=":
        raise SchemaError("%s: expected '='" % where)
    body = split_statements(tokens[3:])[0]
    head = [t.upper() for t in body[:3]]
    if head[:2] == ["ENUMERATION", "OF"]:
        words, _ = parse_name_list(body, 2, where)
        schema.enums[name] = [w.upper().strip(".") for w in words]
        return
    pos = 0
    while pos < len(body) and body[pos].upper() in ("EXTENSIBLE", "GENERIC_ENTITY"):
        pos += 1
    if pos < len(body) and body[pos].upper() == "SELECT":
        pos += 1
        members = []
        if pos < len(body) and body[pos] == "(":
            members, pos = parse_name_list(body, pos, where)
        if pos + 1 < len(body) and body[pos].upper() == "BASED_ON":
            base = body[pos + 1]
            pos += 2
            extra = []
            if pos < len(body) and body[pos].upper() == "WITH":
                extra, pos = parse_name_list(body, pos + 1, where)
            members = [("base", base)] + extra
        schema.selects[name] = members
        return
    underlying, end = parse_type(body, 0, where)
    if end != len(body):
        raise SchemaError("%s: trailing tokens %r" % (where, body[end:]))
    schema.defined[name] = underlying


SECTION_WORDS = ("DERIVE", "INVERSE", "UNIQUE", "WHERE")


def parse_attribute(stmt, where):
    """Parses 'A, B : [OPTIONAL] type' or 'SELF\\X.A : ...'; returns ([names], optional, type, rest)."""
    colon = stmt.index(":")
    lhs = stmt[:colon]
    names = []
    if lhs and lhs[0].upper() == "SELF":
        # SELF \ IfcX . Attr
        names.append(("redeclared", lhs[2], lhs[4]))
    else:
        names = [("own", t) for t in lhs if t != ","]
    pos = colon + 1
    optional = False
    if pos < len(stmt) and stmt[pos].upper() == "OPTIONAL":
        optional = True
        pos += 1
    typ, pos = parse_type(stmt, pos, where)
    inner = typ
    while inner[0] == "aggr":
        inner = inner[6]
    if inner[0] == "simple" and inner[2] is not None:
        raise SchemaError("%s: a string width on an attribute is not kept; declare a TYPE" % where)
    return names, optional, typ, stmt[pos:]


def parse_entity_block(schema, tokens):
    name = tokens[1]
    where = "ENTITY " + name
    stmts = split_statements(tokens[2:])
    header = [t.upper() for t in stmts[0]]
    raw_header = stmts[0]
    abstract = False
    supertype = None
    for i, t in enumerate(header):
        if t == "ABSTRACT":
            abstract = True
        if t == "SUBTYPE" and i + 1 < len(header) and header[i + 1] == "OF":
            subs, _ = parse_name_list(raw_header, i + 2, where)
            if len(subs) != 1:
                raise SchemaError("%s: multiple supertypes %r not supported" % (where, subs))
            supertype = subs[0]
    own, redeclared, derived = [], {}, set()
    section = "EXPLICIT"
    for stmt in stmts[1:]:
        if not stmt:
            continue
        if stmt[0].upper() in SECTION_WORDS:
            section = stmt[0].upper()
            stmt = stmt[1:]
            if not stmt:
                continue
        if section in ("INVERSE", "UNIQUE", "WHERE"):
            break  # nothing after these matters here
        if stmt[0].upper() == "END_ENTITY":
            break
        attr_where = "%s: attribute %s" % (where, " ".join(stmt[:6]))
        names, optional, typ, _ = parse_attribute(stmt, attr_where)
        if section == "EXPLICIT":
            for n in names:
                if n[0] == "own":
                    own.append((n[1], optional, typ))
                else:
                    redeclared[n[2]] = (n[1], optional, typ)
        else:  # DERIVE: only redeclared explicit attributes show up in instances
            for n in names:
                if n[0] == "redeclared":
                    derived.add(n[2])
    schema.entities[name] = {
        "abstract": abstract,
        "supertype": supertype,
        "own": own,
        "redeclared": redeclared,
        "derived": derived,
    }


def parse_schema(text):
    tokens = tokenize(strip_comments(text))
    schema = Schema()
    i, n = 0, len(tokens)
    ends = {"TYPE": "END_TYPE", "ENTITY": "END_ENTITY", "FUNCTION": "END_FUNCTION",
            "RULE": "END_RULE", "PROCEDURE": "END_PROCEDURE", "CONSTANT": "END_CONSTANT",
            "SUBTYPE_CONSTRAINT": "END_SUBTYPE_CONSTRAINT"}
    while i < n:
        word = tokens[i].upper()
        if word in ends:
            j = i + 1
            while j < n and tokens[j].upper() != ends[word]:
                j += 1
            if j >= n:
                raise SchemaError("%s %s: missing %s" % (word, tokens[i + 1], ends[word]))
            block = tokens[i:j]
            if word == "TYPE":
                parse_type_block(schema, block)
            elif word == "ENTITY":
                parse_entity_block(schema, block)
            i = j + 1
        else:
            i += 1
    return schema


# ---------------------------------------------------------------- tables


class Tables:
    def __init__(self, schema):
        self.schema = schema
        # Upper-cased order lets one case-insensitive search serve both the
        # schema spelling (IfcBSplineCurve) and the STEP one (IFCBSPLINECURVE).
        self.entity_names = sorted(schema.entities, key=str.upper)
        self.defined_names = sorted(schema.defined, key=str.upper)
        self.enum_names = sorted(schema.enums, key=str.upper)
        self.select_names = sorted(schema.selects, key=str.upper)
        self.index = {}
        seen = set()
        for kind, names in (("Entity", self.entity_names), ("Defined", self.defined_names),
                            ("Enum", self.enum_names), ("Select", self.select_names)):
            for i, nm in enumerate(names):
                if nm.upper() in seen:
                    raise SchemaError("name %s declared twice (ignoring case)" % nm)
                seen.add(nm.upper())
                self.index[nm] = (kind, i)
        self.aggregates = []  # tuples (kind, elemref, lower, upper, unique, optional)
        self.aggregate_index = {}  # key -> (index, C++ constant)

    def ref(self, typ, where):
        """(kind, index, C++ constant) of a type. Equal anonymous aggregates share one
        row, named by what they are (kAggList_2_N_IfcCartesianPoint) rather than by
        one of the attributes using them, so that no edit elsewhere renames them."""
        if typ[0] == "simple":
            return (typ[1], -1, "kNone")
        if typ[0] == "named":
            if typ[1] not in self.index:
                raise SchemaError("%s: unknown type %s" % (where, typ[1]))
            kind, i = self.index[typ[1]]
            return (kind, i, "k" + typ[1])
        _, kind, lower, upper, unique, optional, element = typ
        elem = self.ref(element, where)
        key = (kind, elem, lower, upper, unique, optional)
        if key not in self.aggregate_index:
            if elem[0] == "Aggregate":
                inner = elem[2][len("kAgg") :]
            else:
                inner = elem[0] if elem[2] == "kNone" else elem[2][len("k") :]
            cname = "kAgg%s%s%s_%d_%s_%s" % (kind, "Unique" if unique else "",
                                             "Optional" if optional else "", lower,
                                             "N" if upper < 0 else upper, inner)
            self.aggregate_index[key] = (len(self.aggregates), cname)
            self.aggregates.append(key)
        i, cname = self.aggregate_index[key]
        return ("Aggregate", i, cname)

    def flattened(self, name, cache):
        """Explicit attributes of an entity, supertype's first: [(name, ref, optional, derived)]."""
        if name in cache:
            return cache[name]
        ent = self.schema.entities[name]
        attrs = []
        if ent["supertype"] is not None:
            if ent["supertype"] not in self.schema.entities:
                raise SchemaError("ENTITY %s: unknown supertype %s" % (name, ent["supertype"]))
            attrs = list(self.flattened(ent["supertype"], cache))
        positions = {a[0]: i for i, a in enumerate(attrs)}
        for attr, (owner, optional, typ) in ent["redeclared"].items():
            if attr not in positions:
                raise SchemaError("ENTITY %s: redeclares unknown %s.%s" % (name, owner, attr))
            i = positions[attr]
            attrs[i] = (attr, self.ref(typ, "ENTITY %s.%s" % (name, attr)), optional, attrs[i][3])
        for attr in ent["derived"]:
            if attr not in positions:
                raise SchemaError("ENTITY %s: derives unknown attribute %s" % (name, attr))
            i = positions[attr]
            attrs[i] = attrs[i][:3] + (True,)
        for attr, optional, typ in ent["own"]:
            attrs.append((attr, self.ref(typ, "ENTITY %s.%s" % (name, attr)), optional, False))
        cache[name] = attrs
        return attrs


def c_ref(ref):
    return "{K::%s, %s}" % (ref[0], ref[2])


def generate(schema, source_name, release="", sha256=""):
    t = Tables(schema)
    cache = {}
    flat = {name: t.flattened(name, cache) for name in t.entity_names}

    # Subtypes share their supertype's attribute rows when they extend them in
    # place: the first subtype visited right after its supertype just appends.
    attr_rows = []
    spans = {}
    children = {}
    for name in t.entity_names:
        sup = schema.entities[name]["supertype"]
        children.setdefault(sup, []).append(name)
    placed = []  # (name, supertype whose run it extends in place, or None)

    def place(name):
        attrs = flat[name]
        sup = schema.entities[name]["supertype"]
        if sup is not None:
            b, c = spans[sup]
            if b + c == len(attr_rows) and attr_rows[b : b + c] == attrs[:c]:
                attr_rows.extend(attrs[c:])
                spans[name] = (b, len(attrs))
                placed.append((name, sup))
                return
        spans[name] = (len(attr_rows), len(attrs))
        attr_rows.extend(attrs)
        placed.append((name, None))

    stack = list(reversed(children.get(None, [])))
    while stack:
        name = stack.pop()
        place(name)
        stack.extend(reversed(children.get(name, [])))
    if len(attr_rows) > 0xFFFF:
        raise SchemaError("attribute table too large for 16-bit indices: %d" % len(attr_rows))

    defined_rows = [(nm, t.ref(schema.defined[nm], "TYPE " + nm)) for nm in t.defined_names]
    select_rows = []
    members = []
    for nm in t.select_names:
        names = schema.selects[nm]
        if any(isinstance(m, tuple) for m in names):
            raise SchemaError("TYPE %s: BASED_ON selects are not supported" % nm)
        refs = [t.ref(("named", m), "TYPE " + nm) for m in names]
        select_rows.append((nm, len(refs)))
        members.extend(refs)
    words = []
    enum_rows = []
    for nm in t.enum_names:
        enum_rows.append((nm, len(schema.enums[nm])))
        words.extend(schema.enums[nm])

    # Rows name what they refer to rather than number it, and every start of a run
    # is the previous start plus the previous run's length, so one attribute, word
    # or member more changes a few lines here, not every index after it.
    seen = set()

    def constant(cname):
        if cname in seen:
            raise SchemaError("two table rows would both be named %s" % cname)
        seen.add(cname)
        return cname

    out = []
    w = out.append
    w("// Generated by tools/gen_schema.py from %s. Do not edit.\n" % source_name)
    if release:
        w("// Release: %s\n" % release)
    if sha256:
        w("// SHA-256 of %s: %s\n" % (source_name, sha256))
    w("// clang-format off\n")
    w('#include "ifc/schema/schema.hpp"\n\n')
    w("namespace structifc::ifc::schema {\n")
    w("namespace {\n\n")
    w("using K = Kind;\n")
    w("using A = AggregateKind;\n\n")

    def index_enum(comment, typ, names):
        w("// %s\n" % comment)
        w("enum %s : std::int16_t {\n" % typ)
        for cname in names:
            w("    %s,\n" % constant(cname))
        w("};\n\n")

    def run_enum(comment, typ, prefix, runs):
        """runs: [(name, length)] in table order."""
        w("// %s\n" % comment)
        w("enum %s : std::uint16_t {\n" % typ)
        prev = None
        for nm, length in runs:
            start = "0" if prev is None else "%s%s + %d" % (prefix, prev[0], prev[1])
            w("    %s = %s,\n" % (constant(prefix + nm), start))
            prev = (nm, length)
        w("};\n\n")

    index_enum("Positions in kEntities.", "EntityIndex", ["k" + nm for nm in t.entity_names])
    index_enum("Positions in kDefinedTypes.", "DefinedIndex", ["k" + nm for nm in t.defined_names])
    index_enum("Positions in kEnumerations.", "EnumIndex", ["k" + nm for nm in t.enum_names])
    index_enum("Positions in kSelects.", "SelectIndex", ["k" + nm for nm in t.select_names])
    index_enum("Positions in kAggregates.", "AggregateIndex",
               [t.aggregate_index[key][1] for key in t.aggregates])

    w("// How many attributes each entity has, its supertype's first; in table order.\n")
    w("enum AttributeCount : std::uint16_t {\n")
    for nm, _ in placed:
        sup = schema.entities[nm]["supertype"]
        own = len(flat[nm]) - (0 if sup is None else len(flat[sup]))
        if sup is None:
            count = "%d" % own
        elif own == 0:
            count = "kCount" + sup
        else:
            count = "kCount%s + %d" % (sup, own)
        w("    %s = %s,\n" % (constant("kCount" + nm), count))
    w("};\n\n")

    w("// Where each entity's attributes start in kAttributes, in table order; a subtype\n")
    w("// that extends its supertype's run in place starts where the supertype does.\n")
    w("enum AttributeRun : std::uint16_t {\n")
    last = None
    for nm, in_place in placed:
        if in_place is not None:
            start = "kAttr" + in_place
        elif last is None:
            start = "0"
        else:
            start = "kAttr%s + kCount%s" % (last, last)
        w("    %s = %s,\n" % (constant("kAttr" + nm), start))
        last = nm
    w("};\n\n")
    run_enum("Where each enumeration's words start in kEnumWords.", "WordRun", "kWords", enum_rows)
    run_enum("Where each select's members start in kSelectMembers.", "MemberRun", "kMembers",
             select_rows)

    w("constexpr EntityDef kEntities[] = {\n")
    for nm in t.entity_names:
        ent = schema.entities[nm]
        sup = "kNone" if ent["supertype"] is None else "k" + ent["supertype"]
        abstract = "true" if ent["abstract"] else "false"
        w('    {"%s", %s, %s, kAttr%s, kCount%s},\n' % (nm, sup, abstract, nm, nm))
    w("};\n\n")

    w("constexpr Attribute kAttributes[] = {\n")
    # A comment where each entity's own rows begin: a run of its own, or what it
    # appends to its supertype's.
    notes = {}
    for nm, in_place in placed:
        b, c = spans[nm]
        if in_place is None:
            notes[b] = nm
        elif c > spans[in_place][1]:
            notes[b + spans[in_place][1]] = "%s, after %s's" % (nm, in_place)
    for i, (attr, ref, optional, derived) in enumerate(attr_rows):
        if i in notes:
            w("    // %s\n" % notes[i])
        w('    {"%s", %s, %s, %s},\n' % (attr, c_ref(ref), "true" if optional else "false",
                                       "true" if derived else "false"))
    w("};\n\n")

    w("constexpr DefinedType kDefinedTypes[] = {\n")
    for nm, ref in defined_rows:
        under = schema.defined[nm]
        if under[0] == "simple" and under[2] is not None:
            w('    {"%s", %s, %d, %s},\n' % (nm, c_ref(ref), under[2],
                                           "true" if under[3] else "false"))
        else:
            w('    {"%s", %s},\n' % (nm, c_ref(ref)))
    w("};\n\n")

    w("constexpr Enumeration kEnumerations[] = {\n")
    for nm, c in enum_rows:
        w('    {"%s", kWords%s, %d},\n' % (nm, nm, c))
    w("};\n\n")

    w("constexpr const char* kEnumWords[] = {\n")
    for word in words:
        w('    "%s",\n' % word)
    w("};\n\n")

    w("constexpr Select kSelects[] = {\n")
    for nm, c in select_rows:
        w('    {"%s", kMembers%s, %d},\n' % (nm, nm, c))
    w("};\n\n")

    w("constexpr TypeRef kSelectMembers[] = {\n")
    for ref in members:
        w("    %s,\n" % c_ref(ref))
    w("};\n\n")

    w("constexpr Aggregate kAggregates[] = {\n")
    for kind, elem, lower, upper, unique, optional in t.aggregates:
        w("    {A::%s, %s, %d, %d, %s, %s},\n" % (kind, c_ref(elem), lower, upper,
                                                "true" if unique else "false",
                                                "true" if optional else "false"))
    w("};\n\n")

    w("}  // namespace\n\n")
    for fn, arr, typ in (("entities", "kEntities", "EntityDef"),
                         ("attributes", "kAttributes", "Attribute"),
                         ("defined_types", "kDefinedTypes", "DefinedType"),
                         ("enumerations", "kEnumerations", "Enumeration"),
                         ("enum_words", "kEnumWords", "char* const"),
                         ("selects", "kSelects", "Select"),
                         ("select_members", "kSelectMembers", "TypeRef"),
                         ("aggregates", "kAggregates", "Aggregate")):
        w("std::span<const %s> %s() { return %s; }\n" % (typ, fn, arr))
    w("\n}  // namespace structifc::ifc::schema\n")
    w("// clang-format on\n")
    return "".join(out)


def release_of(text):
    """The schema's name and the issue date its header comment states, when it does."""
    name = re.search(r"^\s*SCHEMA\s+(\w+)\s*;", text, re.M)
    issued = re.search(r"Issue date:\s*\n?\s*([^\n*]+)", text)
    parts = [name.group(1) if name else "unnamed schema"]
    if issued:
        parts.append("issued " + issued.group(1).strip())
    return ", ".join(parts)


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: gen_schema.py IFC4.exp [schema_tables.cpp]\n")
        return 2
    source = argv[1]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = argv[2] if len(argv) == 3 else os.path.join(root, "src", "ifc", "schema",
                                                          "schema_tables.cpp")
    with open(source, "rb") as f:
        raw = f.read()
    text = raw.decode("latin-1")
    try:
        code = generate(parse_schema(text), os.path.basename(source), release_of(text),
                        hashlib.sha256(raw).hexdigest())
    except SchemaError as e:
        sys.stderr.write("gen_schema: %s: %s\n" % (source, e))
        return 1
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(code)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
