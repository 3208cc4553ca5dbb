#!/usr/bin/env python3
"""scripts/check-texts on small trees of its own, and on the repository."""
import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load_check_texts():
    path = os.path.join(ROOT, "scripts", "check-texts")
    loader = importlib.machinery.SourceFileLoader("check_texts", path)
    spec = importlib.util.spec_from_loader("check_texts", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


check_texts = load_check_texts()

STATUS = 'inline constexpr Tr4 status{"Choose location", "Выберите локацию", "选择位置", "اختر الموقع"};\n'
TITLE = 'inline constexpr Tr4 title{"Choose location", "Выбрать локацию", "选择位置", "اختيار الموقع"};\n'
PICKER = 'inline constexpr Tr4 picker{"Choose location", "Выбрать локацию", "选择服务器", "اختيار الخادم"};\n'
REASON = "the status prompt / the headings"


class CheckTextsTest(unittest.TestCase):
    def check(self, files, listed):
        with tempfile.TemporaryDirectory() as tree:
            for name, text in files.items():
                path = os.path.join(tree, "app", name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as fh:
                    fh.write(text)
            failures, copies, _, _ = check_texts.check(tree, listed)
            return failures, copies

    def test_a_text_translated_two_ways_fails_unless_listed_with_its_rows(self):
        files = {"home/texts.h": STATUS + TITLE + PICKER}
        failures, _ = self.check(files, {})
        self.assertEqual(len(failures), 1)
        self.assertIn('"Choose location" is translated 3 ways', failures[0])

        rows = ["app/home/texts.h:status", "app/home/texts.h:title", "app/home/texts.h:picker"]
        # More than two rows, and any number of listed texts: there is no cap.
        listed = {"Choose location": (rows, REASON)}
        listed.update({f"Text {n}": ([f"app/more/texts.h:row{n}"], "a meaning each") for n in range(4)})
        more = "".join(f'inline constexpr Tr2 row{n}{{"Text {n}", "Текст {n}"}};\n' for n in range(4))
        more += "".join(f'inline constexpr Tr2 other{n}{{"Text {n}", "Другой {n}"}};\n' for n in range(4))
        for n in range(4):
            listed[f"Text {n}"][0].append(f"app/more/texts.h:other{n}")
        failures, _ = self.check({**files, "more/texts.h": more}, listed)
        self.assertEqual(failures, [])

    def test_the_listed_rows_must_be_the_rows_found(self):
        rows = ["app/home/texts.h:status", "app/home/texts.h:title"]
        cases = [
            ("a row not listed", {"home/texts.h": STATUS + TITLE + PICKER}, rows, "the rows are"),
            ("a listed row gone", {"home/texts.h": STATUS + PICKER}, rows, "the rows are"),
            ("one translation left", {"home/texts.h": STATUS}, ["app/home/texts.h:status"], "translated one way"),
            ("no row at all", {"home/other.h": TITLE.replace("Choose location", "Other")}, rows, "no row carries it"),
        ]
        for what, files, listed_rows, message in cases:
            with self.subTest(what):
                failures, _ = self.check(files, {"Choose location": (listed_rows, REASON)})
                self.assertEqual(len(failures), 1, failures)
                self.assertIn(message, failures[0])

    def test_a_listed_text_needs_its_reason(self):
        rows = ["app/home/texts.h:status", "app/home/texts.h:title"]
        failures, _ = self.check({"home/texts.h": STATUS + TITLE}, {"Choose location": (rows, " ")})
        self.assertEqual(len(failures), 1)
        self.assertIn("without the reason", failures[0])

    def test_the_same_row_twice_is_a_copy_not_a_fault(self):
        failures, copies = self.check({"a/texts.h": STATUS, "b/texts.h": STATUS}, {})
        self.assertEqual(failures, [])
        self.assertEqual(len(copies), 1)

    def test_the_repository_passes(self):
        failures, _, _, _ = check_texts.check(ROOT, check_texts.TWO_MEANINGS)
        self.assertEqual(failures, [])


if __name__ == "__main__":
    unittest.main()
