#!/usr/bin/env python3
"""Checks the one direction of dependence between the layers:
platform -> protocol -> config -> daemon / session -> shell.

- Includes: a file may include its own layer and the layers before it; the
  daemon and the session never include each other. A test under tests/X
  keeps to the same rule as src/X.
- Link lines (from the list of libraries the build writes): a library links
  only libraries of its own layer or of the layers before it; an engine
  (a library of a layer's folder itself or of the platform's plain/, not
  of a desktop/ or widgets/) links Qt Core and engines only, and so does
  everything it links; the session's engine may link OpenSSL besides.
- Includes against link lines: a file of a library includes only headers of
  that library and of the libraries it links. A test under tests/X includes
  the engines of the layers src/X may use, and of the desktop's libraries
  and the widgets only those src/X links (tests/testing and tests/support
  are there for every test).
- The test doubles and the fixtures link only libraries whose headers they
  include, so a test that links them gets no engine it does not use.

Usage: check_layers.py PROJECT_DIR LIBRARIES_LIST
Prints every break of a rule and exits 1 when there is one."""
import pathlib
import re
import sys

# The resources (icons, sounds, help) need nothing; the shell links them.
RANK = {"resources": 0, "platform": 0, "protocol": 1, "config": 2, "daemon": 3, "session": 3,
        "shell": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A library's folder decides whether it is an engine: a layer's folder itself
# holds its engine, and the platform's plain part (no Qt at all, beneath its
# engine) is one too. Its other folders (desktop/, widgets/) are not.
ENGINE_FOLDERS = {("src", layer) for layer in RANK} | {("src", "platform", "plain")}
ENGINE_MAY_LINK = {"Qt6::Core", "zk_warnings"}
# OpenSSL is neither a GUI nor a desktop library: the session's engine
# encrypts conversations with it, and so may whatever links that engine.
LAYER_MAY_LINK = {"session": {"OpenSSL::SSL", "OpenSSL::Crypto"}}


class Library:
    def __init__(self, name, folder, links, sources, root):
        self.name = name
        self.links = [link for link in links if link]
        # The library's own files, not those the build generates.
        paths = [(pathlib.Path(folder) / s).resolve() for s in sources if s]
        self.sources = [p for p in paths if p.suffix in (".h", ".cpp") and
                        any(p.is_relative_to(root / top) for top in ("src", "tests"))]
        folders = {s.parent.relative_to(root).parts for s in self.sources}
        self.folder = folders.pop() if len(folders) == 1 else None

    def layer(self):
        if self.folder and len(self.folder) >= 2 and self.folder[0] == "src":
            return self.folder[1]
        return None

    def is_engine(self):
        return self.folder in ENGINE_FOLDERS

    def is_test_helper(self):
        return self.folder is not None and self.folder[:2] in (("tests", "testing"),
                                                               ("tests", "support"))


def read_libraries(path, root):
    libraries = {}
    for line in pathlib.Path(path).read_text().splitlines():
        if not line.strip():
            continue
        name, folder, links, sources = line.split("\t")
        libraries[name] = Library(name, folder, links.split(";"), sources.split(";"), root)
    return libraries


def closure(libraries, name):
    seen, todo = set(), [name]
    while todo:
        current = todo.pop()
        if current in seen:
            continue
        seen.add(current)
        if current in libraries:
            todo.extend(libraries[current].links)
    return seen


def owner_of(root, including, used, header_owner):
    """The file an include names (beside the includer, under src or under
    tests) and the library it belongs to (None for a file of no library)."""
    for base in (including.parent, root / "src", root / "tests"):
        candidate = (base / used).resolve()
        if candidate.is_file():
            return candidate, header_owner.get(candidate)
    return None, None


def layer_of(root, path):
    parts = path.relative_to(root).parts
    if len(parts) > 2 and parts[0] in ("src", "tests") and parts[1] in RANK:
        return parts[1]
    return None


def include_breaks(root, libraries, header_owner, file_library):
    for path in sorted(list((root / "src").rglob("*")) + list((root / "tests").rglob("*"))):
        if path.suffix not in (".h", ".cpp"):
            continue
        path = path.resolve()
        layer = layer_of(root, path)
        library = file_library.get(path)
        allowed = None
        if library is not None:
            allowed = closure(libraries, library)
        elif path.relative_to(root).parts[0] == "tests" and layer is not None:
            # A test may use what the code of its folder may use.
            folder = path.parent.relative_to(root).parts[1:]
            homes = [lib for lib in libraries.values() if lib.folder == ("src",) + folder]
            if homes:
                allowed = set()
                for home in homes:
                    allowed |= closure(libraries, home.name)
        where = path.relative_to(root)
        for used in INCLUDE.findall(path.read_text(errors="replace")):
            target, owner = owner_of(root, path, used, header_owner)
            if target is None:
                continue
            used_layer = layer_of(root, target)
            if (layer is not None and used_layer is not None and used_layer != layer and
                    RANK[used_layer] >= RANK[layer]):
                yield f"{where} includes {used_layer}/ ({used})"
            elif (allowed is not None and owner is not None and owner not in allowed and
                  not (library is None and (libraries[owner].is_test_helper() or
                                            libraries[owner].is_engine()))):
                yield f"{where} includes {used}, of {owner}, which it does not link"


def link_breaks(libraries, header_owner, root):
    for library in libraries.values():
        layer = library.layer()
        for link in library.links:
            linked = libraries.get(link)
            if linked is None or layer not in RANK or linked.layer() not in RANK:
                continue
            other = linked.layer()
            if other != layer and RANK[other] >= RANK[layer]:
                yield f"{library.name} ({layer}) links {link} ({other})"
        if library.is_engine():
            may_link = set(ENGINE_MAY_LINK)
            for link in closure(libraries, library.name):
                if link in libraries:
                    may_link |= LAYER_MAY_LINK.get(libraries[link].layer(), set())
            for link in sorted(closure(libraries, library.name) - {library.name}):
                linked = libraries.get(link)
                if linked is None and link not in may_link:
                    yield f"engine {library.name} links {link}, not Qt Core only"
                elif linked is not None and not linked.is_engine():
                    yield f"engine {library.name} links {link}, which is not an engine"
        if library.is_test_helper():
            included = set()
            for source in library.sources:
                for used in INCLUDE.findall(source.read_text(errors="replace")):
                    _, owner = owner_of(root, source, used, header_owner)
                    if owner is not None:
                        included.add(owner)
            for link in library.links:
                if link in libraries and link not in included:
                    yield f"{library.name} links {link} but includes none of its headers"


def main() -> int:
    root = pathlib.Path(sys.argv[1]).resolve()
    libraries = read_libraries(sys.argv[2], root)
    header_owner, file_library = {}, {}
    for library in libraries.values():
        for source in library.sources:
            file_library[source.resolve()] = library.name
            if source.suffix == ".h":
                header_owner[source.resolve()] = library.name
    found = list(link_breaks(libraries, header_owner, root))
    found += include_breaks(root, libraries, header_owner, file_library)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
