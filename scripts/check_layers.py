#!/usr/bin/env python3
"""Checks every #include under src/ against the allowed directions between layers.

Layers, lowest first:
  core            src/core/* files of the non-widget library
  domain          src/features/<f>/domain
  data            src/features/<f>/data (and its subfolders)
  controller      src/features/<f>/presentation files of the non-widget library
  widget          src/core/* and presentation files of the widget library
  app             src/app (the object graph and the window; may include anything)

Features stack too (FEATURE_ORDER): a feature includes only features below it.

Which core or presentation file is plain and which a widget comes from the
two libraries' source lists (written by CMake), so a file cannot change its
layer by its name. A file of the non-widget library also may not include a
QtWidgets header.

It also checks that text reaches labels and tool tips only as plain text
(see TEXT_RULES).

Usage: check_layers.py SRC_DIR CORE_SOURCES UI_SOURCES QTWIDGETS_INCLUDE_DIR
Prints one line per wrong-way include, cycle or text rule broken and exits 1
when there is any.
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Feature data layers that may reach into another feature's data layer, with
# the reason. The accounts service is the one place that builds the mail
# backends (providers and IMAP sessions) for an account; the vault's
# endpoints are on the platform service and go through its one client.
DATA_EXCEPTIONS = {
    ("accounts", "mail"): "the accounts service builds the mail backends",
    ("vault", "platform"): "the vault endpoints go through the one platform client",
}

# Features, lowest first. A feature includes only the features below it, so
# the features stack one way even where each include is between allowed
# layers (a domain including another feature's domain, say).
FEATURE_ORDER = [
    "screening",
    "mail",
    "platform",
    "accounts",
    "ai",
    "composer",
    "vault",
    "settings",
    "shell",
]

# Includes against that order, with the reason.
ORDER_EXCEPTIONS = {}


# Labels and tool tips render text that looks like HTML as HTML, and an
# <img> in it makes Qt read a local file. Text reaches them only through
# PlainLabel and the plain tool tip functions, the files named here.
PLAIN_TEXT_HELPERS = {
    "core/theme/plain_label.cpp",
    "core/theme/plain_label.h",
    "core/theme/plain_tool_tip.cpp",
    "core/theme/plain_tool_tip.h",
}

TEXT_RULES = [
    (re.compile(r"\bnew\s+QLabel\b|\bQLabel\s*\(|\bQLabel\{|\bpublic\s+QLabel\b|\bQLabel\s+[A-Za-z_]\w*\s*[;({]"),
     "labels are PlainLabel"),
    (re.compile(r"\bsetTextFormat\s*\("), "only PlainLabel sets a text format"),
    (re.compile(r"\bsetToolTip\s*\(|\bQToolTip::showText\b|\bToolTipRole\b"),
     "tool tips go through setPlainToolTip or showPlainToolTip"),
    (re.compile(r"\bsetWhatsThis\s*\(|\bQMessageBox\b"), "these render text as HTML; use OstrelDialog"),
]

# Uses of a text rule's call that are safe, with the reason.
TEXT_EXCEPTIONS = {
    ("core/theme/ostrel_dialog.cpp", "only PlainLabel sets a text format"):
        "dialog paragraphs are the caller's text, escaped, laid out as rich text",
}

# What a line says besides its string literals and its comment ("//"
# inside a string is no comment; a class name inside one is no use of it).
STRING_LITERAL = re.compile(r'"(?:\\.|[^"\\])*"')
LINE_COMMENT = re.compile(r"//.*")


def text_problems(src_dir):
    """One line per place where text may reach a label or tool tip as HTML."""
    problems = []
    for relative, path in source_files(src_dir):
        if relative in PLAIN_TEXT_HELPERS:
            continue
        with open(path, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                code = LINE_COMMENT.sub("", STRING_LITERAL.sub('""', line))
                for pattern, rule in TEXT_RULES:
                    if pattern.search(code) and (relative, rule) not in TEXT_EXCEPTIONS:
                        problems.append(f"{relative}:{number}: {line.strip()}: {rule}")
    return problems


def order_violation(source, target):
    """Why feature `source` may not include feature `target`, or None."""
    if not source.feature or not target.feature or source.feature == target.feature:
        return None
    for feature in (source.feature, target.feature):
        if feature not in FEATURE_ORDER:
            return f"feature '{feature}' has no place in the order of features"
    if (source.feature, target.feature) in ORDER_EXCEPTIONS:
        return None
    if FEATURE_ORDER.index(target.feature) > FEATURE_ORDER.index(source.feature):
        return f"{source.feature} is below {target.feature} in the order of features"
    return None


class Unit:
    """Where a file sits: its layer and, for feature layers, its feature."""

    def __init__(self, layer, feature=None, folder=None):
        self.layer = layer
        self.feature = feature
        self.folder = folder

    def name(self):
        if self.feature:
            return f"features/{self.feature}/{self.folder}"
        return self.folder

    def __eq__(self, other):
        return self.name() == other.name() and self.layer == other.layer

    def __hash__(self):
        return hash((self.name(), self.layer))


def unit_of(relative_path, widget_files):
    parts = relative_path.split("/")
    if parts[0] == "app":
        return Unit("app", folder="app")
    if parts[0] == "core":
        folder = "core/" + parts[1] if len(parts) > 2 else "core"
        if relative_path in widget_files:
            return Unit("widget", folder=folder + ":widgets")
        return Unit("core", folder=folder)
    if parts[0] == "features" and len(parts) > 3:
        feature, folder = parts[1], parts[2]
        if folder == "presentation":
            layer = "widget" if relative_path in widget_files else "controller"
            return Unit(layer, feature, folder + (":widgets" if layer == "widget" else ""))
        if folder in ("domain", "data"):
            return Unit(folder, feature, folder)
    return None


def violation(source, target):
    """Why `source` may not include `target`, or None when it may."""
    s, t = source.layer, target.layer
    if s == "app":
        return None
    if t == "app":
        return "nothing includes the app"
    if s == "core":
        return None if t == "core" else "core includes only core"
    if t == "core":
        if s == "widget" and target.folder == "core/db":
            return "screens never reach the database"
        return None
    if s == "widget" and t == "widget":
        return None
    if t == "widget":
        return "only widgets include widgets"
    if t == "domain":
        return None
    if t == "data":
        if s == "domain":
            return "domain never includes data"
        if s == "widget":
            return "screens never include data (stores, providers, clients)"
        if source.feature == target.feature:
            return None
        if s == "data" and (source.feature, target.feature) in DATA_EXCEPTIONS:
            return None
        return "features reach each other's data only through their domain"
    if t == "controller":
        if s in ("domain", "data"):
            return f"{s} never includes presentation"
        return None
    return f"unknown direction {s} -> {t}"


def source_files(src_dir):
    for root, folders, files in os.walk(src_dir):
        folders.sort()
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                yield os.path.relpath(path, src_dir), path


def read_list(path, src_dir):
    with open(path, encoding="utf-8") as listing:
        return {
            os.path.relpath(line.strip(), src_dir)
            for line in listing
            if line.strip().endswith((".h", ".cpp"))
        }


def find_cycle(edges):
    """One cycle in the graph of units as a list of names, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for successor in sorted(edges[node]):
            if state.get(successor) == "open":
                return stack[stack.index(successor):] + [successor]
            if successor not in state:
                found = visit(successor)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(src_dir, core_files, widget_files, qtwidgets_headers):
    problems = []
    edges = defaultdict(set)
    for relative, path in source_files(src_dir):
        source = unit_of(relative, widget_files)
        if source is None:
            continue
        with open(path, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                bracket, included = match.groups()
                closing = ">" if bracket == "<" else '"'
                where = f"{relative}:{number}: #include {bracket}{included}{closing}"
                if bracket == "<":
                    header = included.split("/")[-1]
                    widget_header = included.startswith("QtWidgets/") or header in qtwidgets_headers
                    if widget_header and relative in core_files:
                        problems.append(f"{where}: the non-widget library never includes QtWidgets")
                    continue
                if not included.startswith(("core/", "features/", "app/")):
                    included = os.path.normpath(os.path.join(os.path.dirname(relative), included))
                target = unit_of(included, widget_files)
                if target is None or target == source:
                    continue
                reason = violation(source, target) or order_violation(source, target)
                if reason:
                    problems.append(f"{where}: {reason} ({source.layer} -> {target.layer})")
                edges[source.name()].add(target.name())
    cycle = find_cycle(edges)
    if cycle:
        problems.append("include cycle: " + " -> ".join(cycle))
    return problems


def main(argv):
    if len(argv) != 5:
        print("usage: check_layers.py SRC_DIR CORE_SOURCES UI_SOURCES QTWIDGETS_INCLUDE_DIR", file=sys.stderr)
        return 2
    src_dir, core_list, ui_list, qtwidgets_dir = argv[1:]
    core_files = read_list(core_list, src_dir)
    widget_files = read_list(ui_list, src_dir)
    qtwidgets_headers = set(os.listdir(qtwidgets_dir)) if os.path.isdir(qtwidgets_dir) else set()
    problems = check(src_dir, core_files, widget_files, qtwidgets_headers) + text_problems(src_dir)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
