#!/usr/bin/python3
"""A running program's window as a screen reader sees it, through the accessibility bus.

  accessible_window.py APPLICATION tab COUNT
      presses Tab COUNT times and prints, for each control the focus reaches, its role,
      the name a screen reader announces (a chooser's label when its name is its choice)
      and its description, separated by tabs.
  accessible_window.py APPLICATION entries LIST
      prints the entries of the list named LIST, one a line.
"""
import subprocess
import sys
import time

import pyatspi


def application(name):
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    sys.exit(f"accessible_window: no application {name} on the accessibility bus")


def focused(node, depth=0):
    """The object holding the keyboard focus below node; item lists are not entered."""
    try:
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
        if depth > 8 or node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
                                           pyatspi.ROLE_LIST):
            return None
        for child in node:
            found = child is not None and focused(child, depth + 1)
            if found:
                return found
    except Exception:  # an object gone while looked at
        return None
    return None


def labels(node):
    return [target.name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]


def announced(node):
    name = node.name
    if node.getRole() == pyatspi.ROLE_COMBO_BOX and labels(node):
        name = labels(node)[0]
    return name


def named(node, name, depth=0):
    """The object called name below node."""
    if node.name == name:
        return node
    if depth > 8:
        return None
    for child in node:
        found = child is not None and named(child, name, depth + 1)
        if found:
            return found
    return None


def print_entries(app, list_name):
    view = named(app, list_name)
    if view is None:
        sys.exit(f"accessible_window: no list {list_name}")
    for child in view:
        if child is not None and child.getRole() not in (pyatspi.ROLE_COLUMN_HEADER,
                                                         pyatspi.ROLE_TABLE_COLUMN_HEADER):
            print(child.name)


def print_tabbed(app, count):
    previous = None
    for _ in range(count):
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        node = None
        for _ in range(50):
            node = focused(app)
            if node is not None and node != previous:
                break
            time.sleep(0.1)
        if node is None or node == previous:
            sys.exit("accessible_window: Tab moved the focus nowhere")
        previous = node
        print(f"{node.getRoleName()}\t{announced(node)}\t{node.description}", flush=True)


def main():
    app = application(sys.argv[1])
    if sys.argv[2] == "tab":
        print_tabbed(app, int(sys.argv[3]))
    else:
        print_entries(app, sys.argv[3])


main()
