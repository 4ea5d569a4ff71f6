#!/usr/bin/env python3
"""Assembles an extension module from its line form into a module image.

    tools/assemble-module.py SOURCE.kasm -o IMAGE            # write the image
    tools/assemble-module.py SOURCE.kasm --c-array SYMBOL -o FILE.cpp
    tools/assemble-module.py --dump IMAGE                    # print an image

The line form, one statement a line ("#" starts a comment):

    module NAME [kind N] | library NAME | widget NAME
    depends NAME [version N]
    import DEPENDENCY KIND NAME [as LOCAL]     KIND: type constant variable
                                               handler property event syntax group
    constant NAME = VALUE                      VALUE: 300 -300 1.0 "text" true
                                               false null name:word data:HEX
                                               [v, v] {key: v, ...}
    variable NAME [as TYPE]
    type NAME is TYPE
    handler NAME(MODE NAME as TYPE, ...) [returns TYPE] [unsafe]
        local NAME [as TYPE]                   registers after the parameters
        temp NAME                              a register above the locals
        LABEL:
        OPCODE ARG, ...                        the 13 opcodes by name
        .line N / .file NAME                   source positions
        .op OPCODE N ...  /  .bytes HEX        raw instructions and bytes
        .start_address [+]N / .finish_address [+]N   override the body's range
    end
    foreign handler NAME(PARAMETERS) [returns TYPE] binding "TEXT"
    property NAME get DEFINITION [set DEFINITION]
    event NAME as TYPE
    group NAME of HANDLER, HANDLER ...
    syntax NAME VARIABLES [HANDLER:ARG:ARG ...]
    export NAME [, NAME ...]
    .file NAME

TYPE is a defined name (a type definition or an imported one), one of the
fourteen type names of "__builtin__" (imported on first use), "optional
TYPE", "foreign \"BINDING\"", "handler(PARAMETERS) returns TYPE", "foreign
handler(...) returns TYPE" or "record(NAME as TYPE, ...)".

Opcodes: jump LABEL; jump_if_false REG, LABEL; jump_if_true REG, LABEL;
assign_constant REG, VALUE; assign DST, SRC; return [REG]; invoke DEF, RESULT,
ARGS...; invoke_indirect REG, RESULT, ARGS...; fetch REG, DEF; store REG, DEF;
assign_list REG, ELEMENTS...; assign_array REG, KEY, VALUE, ...; reset REGS...
A register is a parameter, local or temp name, or %N.

Raw directives for malformed images, applied after assembly:

    .patch FIELD.PATH VALUE     e.g. .patch definitions.2.type 99,
                                .patch definitions.0.case 0
    .header HEX                 replaces the four header bytes
    .append HEX                 bytes after the record
    .truncate N                 keeps the first N bytes of the image

Written: shortest varints, zig-zag jumps relative to the jump's first byte,
the argument count escape (first byte 0xF0 | opcode, then count - 15), the
single tags for 0, 1, -1, 0.0, 1.0 and -1.0.
"""

import argparse
import re
import shlex
import struct
import sys

# --- the pickle ------------------------------------------------------------

BYTE, INTEGER, ENUM, VALUE, STRING, NAME, TYPE, BYTES, INTS, VALUES, NAMES, TYPES, \
    RECORDS, VARIANTS = range(1, 15)

DEPENDENCY = [("name", NAME), ("version", INTEGER)]
EXPORT = [("name", NAME), ("index", INTEGER)]
IMPORT = [("module", INTEGER), ("kind", ENUM), ("name", NAME)]
PARAMETER = [("mode", ENUM), ("type", INTEGER)]
FIELD = [("name", NAME), ("type", INTEGER)]
HANDLER_TYPE = [("parameters", RECORDS, PARAMETER), ("return_type", INTEGER),
                ("parameter_names", NAMES)]
TYPE_CASES = {
    0: [("index", INTEGER)],
    1: [("binding", STRING)],
    2: [("type", INTEGER)],
    3: HANDLER_TYPE,
    4: [("fields", RECORDS, FIELD)],
    5: HANDLER_TYPE,
}
METHOD = [("handler", INTEGER), ("arguments", INTS)]
DEFINITION_CASES = {
    1: [("index", INTEGER)],
    2: [("type", INTEGER)],
    3: [("value", INTEGER)],
    4: [("type", INTEGER)],
    5: [("type", INTEGER), ("local_types", INTS), ("local_names", NAMES),
        ("start_address", INTEGER), ("finish_address", INTEGER), ("attributes", ENUM)],
    6: [("type", INTEGER), ("binding", STRING)],
    7: [("getter", INTEGER), ("setter", INTEGER)],
    8: [("type", INTEGER)],
    9: [("variable_count", INTEGER), ("methods", RECORDS, METHOD)],
    10: [("handlers", INTS)],
}
POSITION = [("address", INTEGER), ("file", INTEGER), ("line", INTEGER)]
MODULE = [
    ("module_kind", ENUM), ("name", NAME), ("dependencies", RECORDS, DEPENDENCY),
    ("values", VALUES), ("types", VARIANTS, TYPE_CASES),
    ("exported_definitions", RECORDS, EXPORT), ("imported_definitions", RECORDS, IMPORT),
    ("definitions", VARIANTS, DEFINITION_CASES), ("bytecode", BYTES),
    ("definition_names", NAMES), ("source_files", NAMES), ("positions", RECORDS, POSITION),
]

KIND_NUMBERS = {"external": 1, "type": 2, "constant": 3, "variable": 4, "handler": 5,
                "foreign": 6, "property": 7, "event": 8, "syntax": 9, "group": 10}
MODE_NUMBERS = {"in": 0, "out": 1, "inout": 2, "variadic": 3}
BUILTIN_TYPES = ["any", "undefined", "boolean", "number", "string", "data", "array", "list",
                 "bool", "sint", "uint", "float", "double", "pointer"]
BUILTIN_MODULE = "__builtin__"
# Value tags 20 to 28 stand for these built-in types.
VALUE_TYPE_TAGS = {"any": 20, "null": 21, "boolean": 22, "number": 23, "name": 24,
                   "string": 25, "data": 26, "array": 27, "list": 28}


class Name(str):
    """A name value (tag 12), as opposed to a string (tag 13)."""


class Data(bytes):
    pass


class TypeValue:
    def __init__(self, tag):
        self.tag = tag

    def __repr__(self):
        return "type:%d" % self.tag


def varint(value):
    if value < 0 or value > 0xFFFFFFFF:
        raise ValueError("integer %d does not fit 32 bits" % value)
    out = bytearray()
    while True:
        group = value & 0x7F
        value >>= 7
        if value:
            out.append(group | 0x80)
        else:
            out.append(group)
            return bytes(out)


def text(value):
    raw = value.encode("utf-8")
    return varint(len(raw)) + raw


def write_value(value):
    if value is None:
        return b"\x00"
    if value is True:
        return b"\x01"
    if value is False:
        return b"\x02"
    if isinstance(value, TypeValue):
        return bytes([value.tag])
    if isinstance(value, int):
        if value == 0:
            return b"\x03"
        if value == 1:
            return b"\x04"
        if value == -1:
            return b"\x05"
        if value > 0:
            return b"\x06" + varint(value)
        return b"\x07" + varint(-value)
    if isinstance(value, float):
        for tag, constant in ((8, 0.0), (9, 1.0), (10, -1.0)):
            if value == constant:
                return bytes([tag])
        return b"\x0b" + struct.pack(">d", value)
    if isinstance(value, Name):
        return b"\x0c" + text(value)
    if isinstance(value, str):
        return b"\x0d" + text(value)
    if isinstance(value, Data):
        return b"\x0e" + varint(len(value)) + bytes(value)
    if isinstance(value, dict):
        out = b"\x0f" + varint(len(value))
        for key, element in value.items():
            out += text(key) + write_value(element)
        return out
    if isinstance(value, list):
        return b"\x10" + varint(len(value)) + b"".join(write_value(v) for v in value)
    raise ValueError("cannot write the value %r" % (value,))


def write_record(table, record):
    out = bytearray()
    for field in table:
        name, kind = field[0], field[1]
        value = record[name]
        if kind == BYTE:
            out.append(value)
        elif kind in (INTEGER, ENUM):
            out += varint(value)
        elif kind == VALUE:
            out += write_value(value)
        elif kind in (STRING, NAME):
            out += text(value)
        elif kind == BYTES:
            out += varint(len(value)) + bytes(value)
        elif kind == INTS:
            out += varint(len(value)) + b"".join(varint(v) for v in value)
        elif kind == VALUES:
            out += varint(len(value)) + b"".join(write_value(v) for v in value)
        elif kind == NAMES:
            out += varint(len(value)) + b"".join(text(v) for v in value)
        elif kind == RECORDS:
            out += varint(len(value))
            for element in value:
                out += write_record(field[2], element)
        elif kind == VARIANTS:
            out += varint(len(value))
            for element in value:
                case = element["case"]
                out += varint(case)
                if case in field[2]:
                    out += write_record(field[2][case], element)
        else:
            raise ValueError("field kind %d" % kind)
    return bytes(out)


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def byte(self):
        if self.at >= len(self.data):
            raise ValueError("image ends at %d" % self.at)
        self.at += 1
        return self.data[self.at - 1]

    def varint(self):
        value, shift = 0, 0
        while True:
            byte = self.byte()
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value

    def raw(self, count):
        if self.at + count > len(self.data):
            raise ValueError("image ends at %d" % len(self.data))
        self.at += count
        return self.data[self.at - count:self.at]

    def text(self):
        return self.raw(self.varint()).decode("utf-8", "replace")

    def value(self):
        tag = self.byte()
        if tag <= 2:
            return [None, True, False][tag]
        if 3 <= tag <= 5:
            return [0, 1, -1][tag - 3]
        if tag == 6:
            return self.varint()
        if tag == 7:
            return -self.varint()
        if 8 <= tag <= 10:
            return [0.0, 1.0, -1.0][tag - 8]
        if tag == 11:
            return struct.unpack(">d", self.raw(8))[0]
        if tag == 12:
            return Name(self.text())
        if tag == 13:
            return self.text()
        if tag == 14:
            return Data(self.raw(self.varint()))
        if tag == 15:
            return {self.text(): self.value() for _ in range(self.varint())}
        if tag == 16:
            return [self.value() for _ in range(self.varint())]
        if 20 <= tag <= 31:
            return TypeValue(tag)
        raise ValueError("value tag %d" % tag)

    def record(self, table):
        record = {}
        for field in table:
            name, kind = field[0], field[1]
            if kind == BYTE:
                record[name] = self.byte()
            elif kind in (INTEGER, ENUM):
                record[name] = self.varint()
            elif kind == VALUE:
                record[name] = self.value()
            elif kind in (STRING, NAME):
                record[name] = self.text()
            elif kind == BYTES:
                record[name] = self.raw(self.varint())
            elif kind == INTS:
                record[name] = [self.varint() for _ in range(self.varint())]
            elif kind == VALUES:
                record[name] = [self.value() for _ in range(self.varint())]
            elif kind == NAMES:
                record[name] = [self.text() for _ in range(self.varint())]
            elif kind == RECORDS:
                record[name] = [self.record(field[2]) for _ in range(self.varint())]
            elif kind == VARIANTS:
                elements = []
                for _ in range(self.varint()):
                    case = self.varint()
                    if case not in field[2]:
                        raise ValueError("case %d of %s" % (case, name))
                    element = {"case": case}
                    element.update(self.record(field[2][case]))
                    elements.append(element)
                record[name] = elements
        return record


# --- instructions ----------------------------------------------------------

OPCODES = ["jump", "jump_if_false", "jump_if_true", "assign_constant", "assign", "return",
           "invoke", "invoke_indirect", "fetch", "store", "assign_list", "assign_array",
           "reset"]


def encode_instruction(opcode, arguments):
    count = len(arguments)
    if count < 15:
        out = bytearray([opcode | (count << 4)])
    elif count <= 270:
        out = bytearray([0xF0 | opcode, count - 15])
    else:
        raise ValueError("an instruction takes at most 270 arguments")
    for argument in arguments:
        out += varint(argument)
    return bytes(out)


def zigzag(offset):
    return offset * 2 if offset >= 0 else -offset * 2 + 1


def decode_instructions(code, start, finish):
    at = start
    while at < finish:
        first = code[at]
        opcode, count, cursor = first & 15, first >> 4, at + 1
        if count == 15:
            count = code[cursor] + 15
            cursor += 1
        arguments = []
        for _ in range(count):
            value, shift = 0, 0
            while True:
                byte = code[cursor]
                cursor += 1
                value |= (byte & 0x7F) << shift
                shift += 7
                if not byte & 0x80:
                    break
            arguments.append(value)
        yield at, opcode, arguments
        at = cursor


# --- the line form ---------------------------------------------------------

class AssemblyError(Exception):
    pass


def parse_value(token):
    token = token.strip()
    if token == "null":
        return None
    if token == "true":
        return True
    if token == "false":
        return False
    if token.startswith('"'):
        return shlex.split(token)[0]
    if token.startswith("name:"):
        return Name(token[5:])
    if token.startswith("data:"):
        return Data(bytes.fromhex(token[5:]))
    if token.startswith("type:"):
        return TypeValue(VALUE_TYPE_TAGS[token[5:]])
    if token.startswith("["):
        inner = token[1:-1].strip()
        return [parse_value(part) for part in split_top(inner)] if inner else []
    if token.startswith("{"):
        inner = token[1:-1].strip()
        result = {}
        for part in split_top(inner) if inner else []:
            key, _, element = part.partition(":")
            result[shlex.split(key)[0] if key.strip().startswith('"') else key.strip()] = \
                parse_value(element)
        return result
    if re.fullmatch(r"-?\d+", token):
        return int(token)
    try:
        return float(token)
    except ValueError:
        raise AssemblyError("not a value: %s" % token)


def split_top(textual):
    """Splits at commas outside brackets, parentheses and quotes."""
    parts, depth, quoted, current = [], 0, False, ""
    for char in textual:
        if char == '"':
            quoted = not quoted
        if not quoted:
            if char in "([{":
                depth += 1
            elif char in ")]}":
                depth -= 1
            elif char == "," and depth == 0:
                parts.append(current.strip())
                current = ""
                continue
        current += char
    if current.strip():
        parts.append(current.strip())
    return parts


class Handler:
    def __init__(self, definition, parameters):
        self.definition = definition
        self.registers = {}
        for index, (_, name, _) in enumerate(parameters):
            self.registers[name] = index
        self.locals = []
        self.temps = []
        self.lines = []  # (kind, payload, source line)
        self.start_override = None
        self.finish_override = None


class Assembler:
    def __init__(self):
        self.record = {field[0]: ([] if field[1] in (RECORDS, VARIANTS, VALUES, NAMES) else 0)
                       for field in MODULE}
        self.record["name"] = ""
        self.record["bytecode"] = b""
        self.definitions = {}  # caseless name -> index
        self.type_keys = {}
        self.constants = {}
        self.handlers = []
        self.exports = []
        self.raw = []
        self.file_index = None
        self.patches = []

    # names and tables
    def fail(self, message):
        raise AssemblyError("line %d: %s" % (self.line_number, message))

    def add_definition(self, name, case, **fields):
        index = len(self.record["definitions"])
        element = {"case": case}
        element.update(fields)
        self.record["definitions"].append(element)
        self.record["definition_names"].append(name)
        if name:
            self.definitions[name.lower()] = index
        return index

    def dependency_index(self, name):
        for index, dependency in enumerate(self.record["dependencies"]):
            if dependency["name"].lower() == name.lower():
                return index
        self.record["dependencies"].append({"name": name, "version": 0})
        return len(self.record["dependencies"]) - 1

    def add_import(self, module, kind, name, local):
        dependency = self.dependency_index(module)
        self.record["imported_definitions"].append(
            {"module": dependency, "kind": kind, "name": name})
        return self.add_definition(local, 1, index=len(self.record["imported_definitions"]) - 1)

    def type_entry(self, case, **fields):
        key = (case, repr(sorted(fields.items())))
        if key in self.type_keys:
            return self.type_keys[key]
        element = {"case": case}
        element.update(fields)
        self.record["types"].append(element)
        self.type_keys[key] = len(self.record["types"]) - 1
        return self.type_keys[key]

    def definition_named(self, name):
        index = self.definitions.get(name.lower())
        if index is None:
            if re.fullmatch(r"#\d+", name):
                return int(name[1:])
            self.fail("no definition %s" % name)
        return index

    def parse_parameters(self, textual):
        parameters = []
        for part in split_top(textual):
            words = part.split(None, 1)
            mode = "in"
            if words[0] in MODE_NUMBERS:
                mode, part = words[0], words[1]
            name, _, type_text = part.partition(" as ")
            parameters.append((mode, name.strip(), type_text.strip() or "any"))
        return parameters

    def handler_type(self, case, parameters, returns):
        entries = [{"mode": MODE_NUMBERS[mode], "type": self.type_index(type_text)}
                   for mode, _, type_text in parameters]
        return self.type_entry(case, parameters=entries,
                               return_type=self.type_index(returns or "undefined"),
                               parameter_names=[name for _, name, _ in parameters])

    def type_index(self, textual):
        textual = textual.strip()
        if textual.startswith("optional "):
            return self.type_entry(2, type=self.type_index(textual[9:]))
        if textual.startswith("#"):
            return int(textual[1:])
        match = re.fullmatch(r'foreign\s+"(.*)"', textual)
        if match:
            return self.type_entry(1, binding=match.group(1))
        match = re.fullmatch(r"(foreign\s+)?handler\s*\((.*)\)\s*(returns\s+(.+))?", textual)
        if match:
            return self.handler_type(5 if match.group(1) else 3,
                                     self.parse_parameters(match.group(2)), match.group(4))
        match = re.fullmatch(r"record\s*\((.*)\)", textual)
        if match:
            fields = []
            for part in split_top(match.group(1)):
                name, _, type_text = part.partition(" as ")
                fields.append({"name": name.strip(), "type": self.type_index(type_text)})
            return self.type_entry(4, fields=fields)
        index = self.definitions.get(textual.lower())
        if index is None and textual in BUILTIN_TYPES and \
                self.record["name"] != BUILTIN_MODULE:
            index = self.add_import(BUILTIN_MODULE, KIND_NUMBERS["type"], textual, textual)
        if index is None:
            self.fail("no type %s" % textual)
        return self.type_entry(0, index=index)

    def constant_index(self, value):
        key = (type(value).__name__, repr(value))
        if key not in self.constants:
            self.record["values"].append(value)
            self.constants[key] = len(self.record["values"]) - 1
        return self.constants[key]

    # statements
    def assemble(self, source):
        handler = None
        for self.line_number, line in enumerate(source.splitlines(), 1):
            stripped = line.split("#", 1)[0].strip() if '"' not in line else \
                strip_comment(line).strip()
            if not stripped:
                continue
            if handler is not None:
                if stripped == "end":
                    handler = None
                else:
                    self.handler_line(handler, stripped)
                continue
            handler = self.module_line(stripped)
        self.finish()

    def module_line(self, line):
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        if word in ("module", "library", "widget"):
            parts = rest.split()
            self.record["name"] = parts[0]
            self.record["module_kind"] = {"module": 0, "library": 2, "widget": 3}[word]
            if len(parts) == 3 and parts[1] == "kind":
                self.record["module_kind"] = int(parts[2])
        elif word == "depends":
            parts = rest.split()
            index = self.dependency_index(parts[0])
            if len(parts) == 3 and parts[1] == "version":
                self.record["dependencies"][index]["version"] = int(parts[2])
        elif word == "import":
            parts = rest.split()
            local = parts[4] if len(parts) == 5 and parts[3] == "as" else parts[2]
            kind = KIND_NUMBERS[parts[1]] if parts[1] in KIND_NUMBERS else int(parts[1])
            self.add_import(parts[0], kind, parts[2], local)
        elif word == "constant":
            name, _, value = rest.partition("=")
            self.add_definition(name.strip(), 3, value=self.constant_index(parse_value(value)))
        elif word == "variable":
            name, _, type_text = rest.partition(" as ")
            self.add_definition(name.strip(), 4, type=self.type_index(type_text or "any"))
        elif word == "type":
            name, _, type_text = rest.partition(" is ")
            index = self.add_definition(name.strip(), 2, type=self.type_index(type_text))
            self.type_entry(0, index=index)
        elif word == "handler":
            return self.handler_header(rest)
        elif word == "foreign":
            match = re.fullmatch(r'handler\s+(\S+?)\s*\((.*)\)\s*(returns\s+(.+?))?\s*'
                                 r'binding\s+"(.*)"', rest)
            if not match:
                self.fail("foreign handler NAME(...) [returns TYPE] binding \"TEXT\"")
            parameters = self.parse_parameters(match.group(2))
            self.add_definition(match.group(1), 6,
                                type=self.handler_type(5, parameters, match.group(4)),
                                binding=match.group(5))
        elif word == "property":
            match = re.fullmatch(r"(\S+)\s+get\s+(\S+)(\s+set\s+(\S+))?", rest)
            if not match:
                self.fail("property NAME get DEFINITION [set DEFINITION]")
            setter = match.group(4)
            self.add_definition(match.group(1), 7,
                                getter=self.definition_named(match.group(2)) + 1,
                                setter=self.definition_named(setter) + 1 if setter else 0)
        elif word == "event":
            name, _, type_text = rest.partition(" as ")
            self.add_definition(name.strip(), 8, type=self.type_index(type_text))
        elif word == "group":
            name, _, members = rest.partition(" of ")
            self.add_definition(name.strip(), 10, handlers=[
                self.definition_named(member) for member in split_top(members)])
        elif word == "syntax":
            parts = rest.split()
            methods = []
            for method in parts[2:]:
                pieces = method.split(":")
                methods.append({"handler": self.definition_named(pieces[0]),
                                "arguments": [int(p) for p in pieces[1:]]})
            self.add_definition(parts[0], 9, variable_count=int(parts[1]), methods=methods)
        elif word == "export":
            self.exports.extend((name, self.line_number) for name in split_top(rest))
        elif word == ".file":
            self.set_file(rest)
        elif word in (".patch", ".header", ".append", ".truncate"):
            self.raw.append((word, rest))
        else:
            self.fail("unknown statement %s" % word)
        return None

    def set_file(self, name):
        files = self.record["source_files"]
        if name not in files:
            files.append(name)
        self.file_index = files.index(name)

    def handler_header(self, rest):
        match = re.fullmatch(r"(\S+?)\s*\((.*)\)\s*(returns\s+(.+?))?\s*(unsafe)?", rest)
        if not match:
            self.fail("handler NAME(...) [returns TYPE] [unsafe]")
        parameters = self.parse_parameters(match.group(2))
        index = self.add_definition(
            match.group(1), 5, type=self.handler_type(3, parameters, match.group(4)),
            local_types=[], local_names=[], start_address=0, finish_address=0,
            attributes=1 if match.group(5) else 0)
        handler = Handler(index, parameters)
        self.handlers.append(handler)
        return handler

    def handler_line(self, handler, line):
        definition = self.record["definitions"][handler.definition]
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        if word == "local":
            name, _, type_text = rest.partition(" as ")
            handler.registers[name.strip()] = len(handler.registers)
            handler.locals.append(name.strip())
            definition["local_types"].append(self.type_index(type_text or "any"))
            definition["local_names"].append(name.strip())
        elif word == "temp":
            for name in split_top(rest):
                handler.temps.append(name)
        elif word.endswith(":") and not rest:
            handler.lines.append(("label", word[:-1], self.line_number))
        elif word == ".line":
            if self.file_index is None:
                self.set_file("<source>")
            handler.lines.append(("line", (self.file_index, int(rest)), self.line_number))
        elif word == ".file":
            self.set_file(rest)
        elif word == ".bytes":
            handler.lines.append(("bytes", bytes.fromhex(rest), self.line_number))
        elif word == ".op":
            numbers = [int(n, 0) for n in rest.split()]
            handler.lines.append(("raw", (numbers[0], numbers[1:]), self.line_number))
        elif word in (".start_address", ".finish_address"):
            setattr(handler, word[1:].split("_")[0] + "_override", rest)
        elif word in OPCODES:
            handler.lines.append(("op", (OPCODES.index(word), split_top(rest)),
                                  self.line_number))
        else:
            self.fail("unknown instruction %s" % word)

    def register(self, handler, token):
        if token.startswith("%"):
            return int(token[1:])
        if token in handler.registers:
            return handler.registers[token]
        if token in handler.temps:
            return len(handler.registers) + handler.temps.index(token)
        self.fail("no register %s" % token)

    def operands(self, handler, opcode, tokens, labels, at):
        def jump(token):
            if token not in labels:
                self.fail("no label %s" % token)
            return zigzag(labels[token] - at)
        reg = lambda token: self.register(handler, token)
        if opcode == 0:
            return [jump(tokens[0])]
        if opcode in (1, 2):
            return [reg(tokens[0]), jump(tokens[1])]
        if opcode == 3:
            return [reg(tokens[0]), self.constant_index(parse_value(tokens[1]))]
        if opcode in (6,):
            return [self.definition_named(tokens[0])] + [reg(t) for t in tokens[1:]]
        if opcode in (8, 9):
            return [reg(tokens[0]), self.definition_named(tokens[1])]
        return [reg(t) for t in tokens]

    def layout(self, handler, base):
        """Encodes the body at the address base, repeating until the jump
        offsets, and so the sizes, stop changing."""
        sizes = None
        while True:
            labels, at, addresses = {}, base, []
            for index, (kind, payload, _) in enumerate(handler.lines):
                addresses.append(at)
                if kind == "label":
                    labels[payload] = at
                elif kind == "bytes":
                    at += len(payload)
                elif kind in ("op", "raw"):
                    at += sizes[index] if sizes else 1
            code, new_sizes, positions = bytearray(), [], []
            for index, (kind, payload, line) in enumerate(handler.lines):
                self.line_number = line
                start = base + len(code)
                chunk = b""
                if kind == "bytes":
                    chunk = payload
                elif kind == "raw":
                    chunk = encode_instruction(payload[0], payload[1])
                elif kind == "op":
                    chunk = encode_instruction(
                        payload[0], self.operands(handler, payload[0], payload[1],
                                                  labels, addresses[index]))
                elif kind == "line":
                    positions.append((start, payload[0], payload[1]))
                code += chunk
                new_sizes.append(len(chunk))
            if new_sizes == sizes:
                return bytes(code), positions
            sizes = new_sizes

    def finish(self):
        code = bytearray()
        positions = []
        for handler in self.handlers:
            body, body_positions = self.layout(handler, len(code))
            definition = self.record["definitions"][handler.definition]
            start, finish = len(code), len(code) + len(body)
            definition["start_address"] = override(handler.start_override, start)
            definition["finish_address"] = override(handler.finish_override, finish)
            code += body
            positions.extend(body_positions)
        self.record["bytecode"] = bytes(code)
        self.record["positions"] = [{"address": a, "file": f, "line": n}
                                    for a, f, n in sorted(positions)]
        for name, self.line_number in self.exports:
            self.record["exported_definitions"].append(
                {"name": name, "index": self.definition_named(name)})
        for word, rest in self.raw:
            if word == ".patch":
                path, value = rest.split(None, 1)
                patch(self.record, path.split("."), parse_value(value))

    def image(self):
        header = b"TW\x02\x00"
        tail = b""
        truncate = None
        for word, rest in self.raw:
            if word == ".header":
                header = bytes.fromhex(rest)
            elif word == ".append":
                tail += bytes.fromhex(rest)
            elif word == ".truncate":
                truncate = int(rest)
        image = header + write_record(MODULE, self.record) + tail
        return image[:truncate] if truncate is not None else image


def strip_comment(line):
    quoted = False
    for index, char in enumerate(line):
        if char == '"':
            quoted = not quoted
        elif char == "#" and not quoted:
            return line[:index]
    return line


def override(textual, computed):
    if textual is None:
        return computed
    if textual.startswith(("+", "-")):
        return computed + int(textual)
    return int(textual)


def patch(record, path, value):
    target = record
    for step in path[:-1]:
        target = target[int(step)] if isinstance(target, list) else target[step]
    last = path[-1]
    if isinstance(target, list):
        target[int(last)] = value
    else:
        target[last] = value


# --- dump ------------------------------------------------------------------

def dump(image, out):
    if image[:2] != b"TW":
        out.write("not a module\n")
        return 1
    out.write("header %s\n" % image[:4].hex())
    reader = Reader(image)
    reader.at = 4
    record = reader.record(MODULE)
    for field in MODULE:
        name = field[0]
        value = record[name]
        if name == "bytecode":
            out.write("bytecode %d bytes\n" % len(value))
            for definition, definition_name in zip(record["definitions"],
                                                   record["definition_names"]):
                if definition["case"] != 5:
                    continue
                out.write("  %s [%d, %d)\n" % (definition_name, definition["start_address"],
                                               definition["finish_address"]))
                try:
                    for at, opcode, arguments in decode_instructions(
                            value, definition["start_address"], definition["finish_address"]):
                        label = OPCODES[opcode] if opcode < len(OPCODES) else "op%d" % opcode
                        out.write("    %4d %s %s\n" % (at, label,
                                                       " ".join(map(str, arguments))))
                except IndexError:
                    out.write("    (truncated)\n")
        elif isinstance(value, list):
            out.write("%s %d\n" % (name, len(value)))
            for index, element in enumerate(value):
                out.write("  %d %r\n" % (index, element))
        else:
            out.write("%s %r\n" % (name, value))
    if reader.at != len(image):
        out.write("%d bytes after the record\n" % (len(image) - reader.at))
    return 0


def c_array(image, symbol):
    lines = ["// Written by tools/assemble-module.py at build time.", "#include <stdint.h>",
             'extern "C" const uint8_t %s[];' % symbol,
             'extern "C" const uint32_t %s_length;' % symbol,
             "const uint8_t %s[] = {" % symbol]
    for start in range(0, len(image), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in image[start:start + 16]) + ",")
    lines.append("};")
    lines.append("const uint32_t %s_length = %d;" % (symbol, len(image)))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Assembles an extension module image.")
    parser.add_argument("source")
    parser.add_argument("-o", "--output")
    parser.add_argument("--c-array", metavar="SYMBOL")
    parser.add_argument("--dump", action="store_true", help="print the image SOURCE")
    arguments = parser.parse_args()
    if arguments.dump:
        with open(arguments.source, "rb") as handle:
            return dump(handle.read(), sys.stdout)
    assembler = Assembler()
    try:
        with open(arguments.source, encoding="utf-8") as handle:
            assembler.assemble(handle.read())
        image = assembler.image()
    except (AssemblyError, ValueError, KeyError, IndexError) as error:
        sys.stderr.write("%s: %s\n" % (arguments.source, error))
        return 1
    if arguments.c_array:
        output = c_array(image, arguments.c_array).encode()
    else:
        output = image
    if arguments.output:
        with open(arguments.output, "wb") as handle:
            handle.write(output)
    else:
        sys.stdout.buffer.write(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
