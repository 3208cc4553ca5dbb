"""The steps a scenario of scripts/orca-transcript is made of, and the
application's own texts they look for (so a step finds "Get code" in English
and "Получить код" in Russian).

A step acts on a Session (scripts/lib/orca_session.py) and adds rows to its
transcript: the key pressed and what Orca said until it settled.
"""
import importlib.machinery
import importlib.util
from pathlib import Path

from orca_session import ACT, KEY, TYPED, Settle, StepFailed

ROOT = Path(__file__).resolve().parents[2]
LANGS = ("en", "ru", "zh", "ar")


def _check_texts():
    """scripts/check-texts as a module: its reader of the text tables."""
    loader = importlib.machinery.SourceFileLoader("check_texts", str(ROOT / "scripts/check-texts"))
    spec = importlib.util.spec_from_loader("check_texts", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


_tables = {}


def _rows(pattern):
    """{row name or English text: its texts} of the tables in the files under
    app/ named `pattern`; the first row of a name wins."""
    if pattern not in _tables:
        reader = _check_texts()
        found = {}
        for path in sorted((ROOT / "app").rglob(pattern)):
            for items, _line, row in reader.rows(str(path)):
                found.setdefault(row or items[0], items)
                found.setdefault(items[0], items)
        _tables[pattern] = found
    return _tables[pattern]


class T:
    """A row of the application's text tables: "file.h:row" as
    scripts/check-texts names rows (the file found anywhere under app/), a
    row's English text (T(english="...")), or literal texts per language;
    `arg` fills a template row's %1 ("Word %1")."""

    def __init__(self, row=None, english=None, arg=None, **texts):
        self.row, self.english, self.arg, self.texts = row, english, arg, texts

    def __call__(self, lang):
        text = self._text(lang)
        return text if self.arg is None else text.replace("%1", str(self.arg))

    def _text(self, lang):
        if self.row is None and self.english is None:
            return self.texts.get(lang, self.texts.get("en"))
        if self.row:
            file, name = self.row.split(":")
            items = _rows(file).get(name)
        else:
            items = _rows("*.h").get(self.english) or _rows("*.cpp").get(self.english)
        if items is None:
            raise StepFailed(f"no text row {self!r} under app/")
        return items[LANGS.index(lang)] if lang in LANGS[: len(items)] else items[0]

    def __repr__(self):
        return self.row or self.english or repr(self.texts)


def text_of(value, lang):
    return value(lang) if isinstance(value, T) else value


def _heard(said, wanted):
    """Whether an utterance, or the utterances one after another (Orca often
    says a name and its role apart), hold the text."""
    wanted = wanted.lower()
    return any(wanted in s.lower() for s in said) or wanted in " ".join(s.strip() for s in said).lower()


class Step:
    def run(self, session):
        raise NotImplementedError


class Section(Step):
    """A heading in the transcript."""

    def __init__(self, title):
        self.title = title

    def run(self, session):
        session.section(self.title)


class Start(Step):
    """The window comes to the front: what Orca says of it."""

    def __init__(self, expect=None, limit=20):
        self.expect, self.limit = expect, limit

    def run(self, session):
        session.focus_window()
        wanted = text_of(self.expect, session.lang) if self.expect else None
        said = session.listen(Settle(quiet=1.5, least=2, limit=self.limit), (lambda s: _heard(s, wanted)) if wanted else None)
        session.record("(the window is shown and activated)", said)


class Key(Step):
    """One key (xdotool's names: Tab, shift+Tab, Return, space, Escape, Down,
    ctrl+a). `expect`: a text the key must make Orca say (waited for within
    `limit` seconds), else the scenario stops; `wait`: the same without
    stopping; `least`: listen at least this long (a later announcement)."""

    # Keys that act: what they start (a request, a route, a snack) can take a
    # moment, and a second announcement may follow the first.
    ACTING = ("Return", "space", "Escape")

    def __init__(self, name, expect=None, wait=None, limit=10, least=None, note=""):
        self.name, self.expect, self.wait, self.limit, self.note = name, expect, wait, limit, note
        self.least = least if least is not None else (ACT.least if name in self.ACTING else KEY.least)

    def run(self, session):
        wanted = self.expect or self.wait
        text = text_of(wanted, session.lang) if wanted else None
        until = (lambda s: _heard(s, text)) if text else None
        quiet = ACT.quiet if self.name in self.ACTING else KEY.quiet
        said = session.key(self.name, Settle(quiet, self.least, max(self.limit, self.least + quiet)), until)
        note = self.note
        if text and not _heard(said, text):
            note = (note + "; " if note else "") + f'expected "{text}", not heard'
        session.record(self.name, said, note)
        if self.expect and not _heard(said, text):
            raise StepFailed(f'{self.name}: "{text}" was not said')


class TabTo(Step):
    """Tab (or shift+Tab) until Orca names the control, at most `limit` times;
    each key is a row of its own."""

    def __init__(self, target, role=None, back=False, limit=25):
        self.target, self.role, self.back, self.limit = target, role, back, limit

    def run(self, session):
        wanted = text_of(self.target, session.lang)
        if self.role:
            wanted = f"{wanted} {self.role}"
        key = "shift+Tab" if self.back else "Tab"
        # Already there (the last key moved the focus onto it): a lap of the
        # screen's stops would only repeat them.
        if _heard(session.focus_heard(), wanted):
            return
        for _ in range(self.limit):
            said = session.key(key)
            session.record(key, said)
            if _heard(said, wanted):
                return
        raise StepFailed(f'"{wanted}" was not reached with {self.limit} presses of {key}')


class Type(Step):
    """Types the text a character at a time; one row with what Orca said after each."""

    def __init__(self, text, label=None):
        self.text, self.label = text, label

    def run(self, session):
        text = text_of(self.text, session.lang)
        said = []
        for char in text:
            said += session.type_char(char)
        session.record(f"type {self.label or repr(text)}", said)


class Wait(Step):
    """No key: waits for Orca to say the text (an answer that comes late)."""

    def __init__(self, expect, limit=10):
        self.expect, self.limit = expect, limit

    def run(self, session):
        text = text_of(self.expect, session.lang)
        said = session.listen(Settle(KEY.quiet, KEY.least, self.limit), lambda s: _heard(s, text))
        session.record("(no key: waits)", said, "" if _heard(said, text) else f'expected "{text}", not heard')


class Scenario:
    """A run of the application from its start: the backend's answers (method
    path to a list of answers, served in order, the last one kept), the
    settings.ini values, the steps, and `prepare`: called with the harness's
    home folder before the application starts (files the run needs there)."""

    def __init__(self, name, title, steps, answers=None, settings=None, about="", prepare=None):
        self.name, self.title, self.steps = name, title, steps
        self.answers, self.settings, self.about, self.prepare = answers or {}, settings or {}, about, prepare


__all__ = ["T", "Section", "Start", "Key", "TabTo", "Type", "Wait", "Scenario", "StepFailed", "TYPED"]
