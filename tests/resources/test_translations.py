#!/usr/bin/env python3
"""Every translation in the repository is complete and fits its source:
no message unfinished or empty, every plural form given, the same
placeholders (%1, %n) as the source, a keyboard accelerator where the
source has one, and a menu item's shortcut text (after a tab) kept.
lrelease is run on each file as the build runs it, and must report no
unfinished and no untranslated string."""
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# Plural forms per language, as Qt counts them.
PLURAL_FORMS = {"de": 2, "fr": 2, "es": 2, "it": 2, "nl": 2, "sv": 2, "pl": 3, "ru": 3, "cs": 3}

source_dir = pathlib.Path(sys.argv[1])
lrelease = sys.argv[2]
faults = []


def placeholders(text):
    return sorted(set(re.findall(r"%(?:n|\d+)", text)))


def accelerator(text):
    return re.search(r"&(?!&)\S", text.replace("&&", "")) is not None


def check(where, source, translation):
    if not translation or not translation.strip():
        faults.append(f"{where}: empty translation of {source!r}")
        return
    if placeholders(source) != placeholders(translation):
        faults.append(f"{where}: placeholders {placeholders(translation)} for {source!r}")
    if accelerator(source) != accelerator(translation):
        faults.append(f"{where}: accelerator differs in {translation!r} for {source!r}")
    if "\t" in source and source.split("\t", 1)[1] != translation.split("\t", 1)[-1]:
        faults.append(f"{where}: shortcut text lost in {translation!r}")


ts_files = sorted((source_dir / "src/resources/translations").glob("*.ts"))
if not ts_files:
    faults.append("no translation files")
for ts in ts_files:
    root = ET.parse(ts).getroot()
    language = root.get("language", "").split("_")[0]
    forms = PLURAL_FORMS.get(language)
    if forms is None:
        faults.append(f"{ts.name}: plural forms of language {language!r} unknown to this check")
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            where = f"{ts.name} {name}"
            if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete"):
                faults.append(f"{where}: {source!r} not translated")
                continue
            if message.get("numerus") == "yes":
                given = [form.text or "" for form in translation.iter("numerusform")]
                if forms is not None and len(given) != forms:
                    faults.append(f"{where}: {len(given)} plural forms for {source!r}")
                for form in given:
                    check(where, source, form)
            else:
                check(where, source, translation.text)
    out = subprocess.run([lrelease, str(ts), "-qm", "/dev/null"], capture_output=True, text=True)
    said = out.stdout + out.stderr
    match = re.search(r"(\d+) unfinished", said)
    if out.returncode != 0 or not match or match.group(1) != "0" or "untranslated" in said:
        faults.append(f"{ts.name}: lrelease says {said.strip()!r}")

for fault in faults:
    print("FAIL:", fault)
sys.exit(1 if faults else 0)
