#!/usr/bin/env python3
"""Writes the C interface's command functions from the component's own tables.

Every public Cmd method of the host controls becomes one C function,
kelt_cmd_<words of its name>, whose arguments are the method's. A text
argument is converted from UTF-8 as the field it lands in wants it: a print
field (P) through the printer's character set, a data field (D) as the
printer's own bytes. Which field each text lands in is read from the command
tables (mirra_commands.h) through the Send/Append calls of the method's body,
following the shared builders the method hands its arguments to. The codes
and the Spanish names in the comments come from the command tables and the
command-name table.

  generate_commands.py SOURCE_DIR OUT_HEADER OUT_SOURCE
"""

import re
import textwrap
import sys
from pathlib import Path

CONTROL = "src/control"

# Methods of the family that are not printer commands but set what the next
# documents carry; their texts land in the fields named here.
SETTERS = {
    "SetNextReplaceLns": "P",           # the replace-line fields of the next closing
    "SetPayNotePref": None,
    "SetNextPayNoteOptionalLines": "D",  # the promissory note's optional lines
}

# What the numbers of the component's own enumerations stand for.
PARAM_NOTES = {
    "TBaudRate": "in bit/s (1200 .. 115200)",
    "TStation": "0 roll, 1 slip, 2 validation, 3 roll size on the slip, 4 check reader",
}

# The base class's adders, called by name where a command builds a field by hand.
FIELD_ADDERS = {"AddPrintField": "P", "AddDataField": "D", "AddOptionalLn": "D"}

C_TYPES = {
    "bool": "int",
    "int16_t": "int",
    "uint16_t": "int",
    "const std::string&": "const char *",
    "TBaudRate": "int",
    "TStation": "int",
}
# The family's small enumerations (mirra_types.h) are plain numbers.
ENUM_ALIASES = set()


def read(path):
    return Path(path).read_text(encoding="utf-8")


def split_top(text, sep=","):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "(<[{":
            depth += 1
        elif ch in ")>]}":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


def parse_params(text):
    params = []
    for p in split_top(" ".join(text.split())):
        m = re.match(r"(.+?)\s*([A-Za-z_]\w*)$", p)
        if not m:
            raise SystemExit(f"cannot read parameter {p!r}")
        ptype = m.group(1).replace(" &", "&").strip()
        params.append((ptype, m.group(2)))
    return params


def declarations(header, names_wanted):
    """The public methods of a class header: name -> (return type, params)."""
    text = read(header)
    body = text.split("protected:")[0]
    methods = {}
    for m in re.finditer(r"\b(bool|void)\s+(\w+)\s*\(([^;{]*?)\)\s*(?:const\s*)?;", body, re.S):
        name = m.group(2)
        if name.startswith("Cmd") or name in names_wanted:
            methods[name] = (m.group(1), parse_params(m.group(3)) if m.group(3).strip() else [])
    return methods


def command_defs(path):
    defs, layouts, codes = {}, {}, {}
    text = read(path)
    for m in re.finditer(r'TMirraCommandDef\s+(k\w+)\{(0x[0-9A-Fa-f]+|0),\s*"([^"]*)"', text):
        defs[m.group(1)] = m.group(3)
        codes[m.group(1)] = int(m.group(2), 16)
    for m in re.finditer(r'std::string_view\s+(k\w+)\s*=\s*"([^"]*)"', text):
        layouts[m.group(1)] = m.group(2)
    for m in re.finditer(r"uint16_t\s+(k\w+)\s*=\s*(0x[0-9A-Fa-f]+);", text):
        codes[m.group(1)] = int(m.group(2), 16)
    return defs, layouts, codes


def command_names(path):
    return {int(m.group(1), 16): m.group(2)
            for m in re.finditer(r'\{(0x[0-9A-Fa-f]{4}),\s*"([^"]*)"\}', read(path).split("kReturnCodes")[0])}


def bodies(sources, cls):
    """Method name -> (param names, body text) of the class's definitions."""
    found = {}
    for src in sources:
        text = read(src)
        for m in re.finditer(rf"\b(?:bool|void)\s+{cls}::(\w+)\s*\(", text):
            name = m.group(1)
            i = m.end()
            depth = 1
            while depth:
                depth += {"(": 1, ")": -1}.get(text[i], 0)
                i += 1
            params = text[m.end():i - 1]
            brace = text.index("{", i)
            j, depth = brace + 1, 1
            while depth:
                depth += {"{": 1, "}": -1}.get(text[j], 0)
                j += 1
            names = [n for _, n in parse_params(params)] if params.strip() else []
            found[name] = (names, text[brace:j])
    return found


def calls(body):
    """Each call in a body: (callee, template argument or None, argument texts)."""
    out = []
    for m in re.finditer(r"\b(Send|SendAs|Append|[A-Z]\w+)\s*(?:<(k\w+)>)?\s*\(", body):
        i, depth = m.end(), 1
        while depth:
            depth += {"(": 1, ")": -1}.get(body[i], 0)
            i += 1
        out.append((m.group(1), m.group(2), split_top(body[m.end():i - 1])))
    return out


def field_kinds(name, defs, layouts, impls, seen=()):
    """Parameter name -> field letter, for the texts of one method."""
    if name not in impls or name in seen:
        return {}
    params, body = impls[name]
    kinds = {}
    for callee, tmpl, args in calls(body):
        if tmpl in defs:
            letters = defs[tmpl]
            skip = {"Send": 1, "SendAs": 2, "Append": 0}.get(callee, 0)
            for arg, letter in zip(args[skip:], letters):
                if arg in params:
                    kinds[arg] = letter
        elif callee in FIELD_ADDERS:
            for arg in args[-1:]:
                if arg in params:
                    kinds[arg] = FIELD_ADDERS[callee]
        elif callee in impls and callee != name:
            inner = field_kinds(callee, defs, layouts, impls, seen + (name,))
            inner_params = impls[callee][0]
            for arg, inner_name in zip(args, inner_params):
                if arg in params and inner_name in inner:
                    kinds[arg] = inner[inner_name]
    # A layout of letters (the promissory note): its P and D take the
    # arguments in order.
    for layout, letters in layouts.items():
        if re.search(rf"\b{layout}\b", body):
            texts = [p for p in params if p not in kinds]
            for arg, letter in zip(texts, [c for c in letters if c in "PD"]):
                kinds[arg] = letter
    return kinds


def snake(name):
    words = re.findall(r"[A-Z]+(?=[A-Z][a-z]|$)|[A-Z]?[a-z]+\d*|[A-Z]+\d*|\d+", name)
    return "_".join(w.lower() for w in words)


def wrapped(head, items, tail, width=100):
    """head item, item, ... tail, broken between items to stay within width."""
    lines, line = [], head
    for k, item in enumerate(items):
        piece = item + (", " if k + 1 < len(items) else tail)
        if len(line) + len(piece.rstrip()) > width and line.strip():
            lines.append(line.rstrip())
            line = "    "
        line += piece
    lines.append(line)
    return "\n".join(lines)


def c_decl(ctype, name):
    return f"{ctype}{name}" if ctype.endswith("*") else f"{ctype} {name}"


def c_type(ptype):
    if ptype in C_TYPES:
        return C_TYPES[ptype]
    if ptype.startswith("T"):
        return "int"
    raise SystemExit(f"no C type for {ptype}")


def code_of(method, codes, impls):
    """The command code a method sends, where its body names one."""
    if method not in impls:
        return None
    body = impls[method][1]
    family = re.search(r"\b(k\w+)\s*\|\s*(0x[0-9A-Fa-f]+)", body)
    if family and codes.get(family.group(1)):
        return codes[family.group(1)] | int(family.group(2), 16)
    for m in re.finditer(r"\b(k\w+)\b", body):
        if codes.get(m.group(1)):
            return codes[m.group(1)]
    return None


def main():
    root, out_header, out_source = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    defs, layouts, codes = command_defs(root / CONTROL / "mirra_commands.h")
    # The base class's commands name their codes where they are sent.
    for m in re.finditer(r"constexpr uint16_t\s+(k\w+)\s*=\s*(0x[0-9A-Fa-f]+);",
                         read(root / CONTROL / "base_commands.cpp")):
        codes[m.group(1)] = int(m.group(2), 16)
    names = command_names(root / CONTROL / "mirra_messages.cpp")
    sources = sorted((root / CONTROL).glob("*.cpp"))
    impls = bodies(sources, "TFPMirraHostControl")
    impls.update(bodies(sources, "TFPCustomControl"))

    methods = {}
    for cls, header in (("TFPCustomControl", "custom_control.h"), ("TFPMirraHostControl", "mirra_host_control.h")):
        for name, decl in declarations(root / CONTROL / header, SETTERS).items():
            methods[name] = (cls,) + decl

    h, c = [], []
    for name, (cls, ret, params) in methods.items():
        kinds = field_kinds(name, defs, layouts, impls)
        if name in SETTERS and SETTERS[name]:
            kinds = {p: SETTERS[name] for t, p in params if t == "const std::string&"}
        for ptype, pname in params:
            if ptype == "const std::string&" and pname not in kinds:
                raise SystemExit(f"{name}: the field of text argument {pname} is not in the command tables")
        cname = "kelt_" + ("cmd_" + snake(name[3:]) if name.startswith("Cmd") else snake(name))
        cparams = ", ".join(["kelt_printer *printer"] + [c_decl(c_type(t), snake(p)) for t, p in params])
        code = code_of(name, codes, impls)
        title = f"{cls}::{name}"
        if code is not None and code in names:
            title += f": 0x{code:04X} \u00ab{names[code]}\u00bb"
        texts = [f"{snake(p)} ({'print' if kinds[p] == 'P' else 'data'})" for t, p in params if t == "const std::string&"]
        notes = [f"{snake(p)} {PARAM_NOTES[t]}" for t, p in params if t in PARAM_NOTES]
        comment = f"{title}." + (f" Texts: {', '.join(texts)}." if texts else "") + \
            (f" {'; '.join(notes)}." if notes else "")
        h.append("/* " + "\n   ".join(textwrap.wrap(comment, 96)) + " */")
        h.append(wrapped(f"KELT_API(int) {cname}(", cparams.split(", "), ");"))
        h.append("")

        lines, args = [], []
        for ptype, pname in params:
            s = snake(pname)
            if ptype == "bool":
                args.append(f"{s} != 0")
                continue
            if ptype == "const std::string&":
                kind = "TPrinterField::Print" if kinds[pname] == "P" else "TPrinterField::Data"
                value = f"call.Text({s}, {kind}, \"{s}\")"
            elif ptype == "TBaudRate":
                value = f"call.Baud({s}, \"{s}\")"
            elif ptype == "int16_t":
                value = f"call.Int16({s}, \"{s}\")"
            else:
                value = f"call.Small<kelt::{ptype}>({s}, \"{s}\")"
            lines.append(f"        const auto {s}Arg = {value};")
            args.append(f"{s}Arg")
        invoke = f"call.FP().{name}({', '.join(args)})"
        c.append(wrapped(f"KELT_API(int) {cname}(", cparams.split(", "), ")"))
        c.append("{")
        c.append("    return kelt::capi::Guarded(printer, [&](kelt::capi::TCall& call) {")
        c.extend(lines)
        if ret == "void":
            c.append(f"        return call.Setting([&] {{ {invoke}; return true; }});")
        elif name in SETTERS:
            c.append(f"        return call.Setting([&] {{ return {invoke}; }});")
        else:
            c.append(f"        return call.Command([&] {{ return {invoke}; }});")
        c.append("    });")
        c.append("}")
        c.append("")

    out_header.write_text(
        "/* kelt_commands.h: the printer's commands, one function each. Written by\n"
        "   generate_commands.py from the component's command tables; do not edit.\n\n"
        "   Each returns KELT_OK when the printer did the command, KELT_REFUSED when it\n"
        "   answered with a non-zero return code, or a KELT_E_* error; the answer's\n"
        "   fields are then read with kelt_get_answer_*. Flags are 0 or 1; the small\n"
        "   numbers the commands take (stations, item kinds, letters' numbers) are\n"
        "   those of the component's enumerations. Texts are UTF-8, converted to the\n"
        "   printer's code page as the field they land in wants them. Threads: as\n"
        "   every function of kelt.h. */\n"
        "#ifndef KELT_COMMANDS_H\n#define KELT_COMMANDS_H\n\n#include \"kelt.h\"\n\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
        + "\n".join(h)
        + "#ifdef __cplusplus\n}\n#endif\n\n#endif /* KELT_COMMANDS_H */\n",
        encoding="utf-8")
    out_source.write_text(
        "// Written by generate_commands.py from the component's command tables; do not edit.\n\n"
        "#include \"capi/capi_call.h\"\n\nusing kelt::TPrinterField;\n\n"
        + "\n".join(c),
        encoding="utf-8")


if __name__ == "__main__":
    main()
