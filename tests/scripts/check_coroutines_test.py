#!/usr/bin/env python3
"""scripts/check-coroutines on a small tree of its own (one file per case), and on the repository."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from fixture_tree import write_git_tree

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-coroutines")

# (case, code, what the check must say about it). Each case is a file of its own.
REFUSED = [
    ("conditional in the awaited call", "co_await save(x ? std::optional(codeOf(*x)) : std::nullopt);", "?:"),
    ("await in both branches", "const auto v = flag ? co_await a() : co_await b();", "?:"),
    ("and in a condition", "if (granted && co_await stillGranted()) {\n    use();\n}", "&&"),
    ("or in a condition", "if (!(co_await allowed()) || !shown())\n    co_return;", "||"),
    ("and in a while condition", "while (co_await more() && !stopped)\n    step();", "&&"),
    ("and in a for condition", "for (int i = 0; i < n && co_await step(i); ++i) {\n}", "&&"),
    ("or in a returned value", "co_return co_await first()\n    || second();", "||"),
    ("conditional after a braced temporary",
     "co_await call(Options{}, x ? std::optional(f(*x)) : std::nullopt);", "?:"),
    ("conditional after a braced temporary of a template",
     "co_await call(std::vector<int>{1, 2}, x ? std::optional(f(*x)) : std::nullopt);", "?:"),
    ("conditional after a lambda", "co_await call([] { return 1; }, x ? std::optional(f(*x)) : std::nullopt);", "?:"),
    ("conditional after a lambda with a return type",
     "co_await call([&]() -> int {\n    return n;\n}, x ? std::optional(f(*x)) : std::nullopt);", "?:"),
    ("conditional around an invoked lambda", "const int v = ready ? [&] {\n    return cached();\n}() : co_await slow();",
     "?:"),
    ("conditional in a lambda's capture", "co_await call([v = x ? a : b] { return v; });", "?:"),
    ("and spelled as a word", "if (granted and co_await stillGranted())\n    use();", "and"),
    ("or spelled as a word", "if (co_await allowed() or shown())\n    use();", "or"),
    ("conditional in a macro", "#define SAVE(x) co_await save(x ? a : b)", "?:"),
]

# Default arguments are evaluated in the caller's full expression: files of their own.
DEFAULTS_REFUSED = {
    "app/save.h": "QCoro::Task<> save(std::optional<QString> code = x ? std::optional(codeOf(*x)) : std::nullopt);\n",
    "app/store.h": "class Store {\npublic:\n    Reader read(const QString &key = fallback ? a() : b()) const;\n};\n",
    "app/label.h": "QString label(std::optional<int> n = k ? std::optional(f(*k)) : std::nullopt);\n",
    "app/label.cpp": '#include "label.h"\nQCoro::Task<> show()\n{\n    co_await announce(label());\n}\n',
    "app/request.h": "struct Request {\n    explicit Request(int n = k ? 1 : 2);\n};\n",
    "app/request.cpp": "QCoro::Task<> send()\n{\n    co_await post(Request());\n}\n",
    "app/trailing.h": "auto later(int n = k ? 1 : 2) -> QCoro::Task<int>;\n",
    "app/lambda.cpp": "auto job = [](int n = k ? 1 : 2) -> QCoro::Task<> { co_return; };\n",
}
DEFAULTS_TASK_ALIAS = "using Reader = QCoro::Task<QString>;\n"

ACCEPTED = [
    ("a reference declarator", "auto &&value = co_await fetch();"),
    ("a forwarding reference in a range for", "for (auto &&item : co_await list())\n    use(item);"),
    ("the operand named first", "const bool allowed = co_await checkVersionGate(feature);\n"
     "if (!allowed || !shown())\n    co_return;"),
    ("a conditional in an awaited lambda's body", "co_await queue.run([&] { return a ? b : c; });"),
    ("a conditional in a lambda body with a return type",
     "co_await runAction(m_busy, [this]() -> QCoro::Task<> {\n    if (a && b)\n        co_return;\n"
     "    const int n = a ? 1 : 2;\n    co_await step(n);\n});"),
    ("a braced temporary, then a conditional apart", "co_await call(Options{});\nconst int y = x ? 1 : 2;"),
    ("a braced list apart", "const std::vector<int> list{a ? 1 : 2, 3};\nco_await send(list);"),
    ("a condition apart from its body", "if (co_await ready()) {\n    x = a ? b : c;\n}"),
    ("an init-statement apart from its condition", "if (auto r = co_await fetch(); r.ok() || retry)\n    use(r);"),
    ("a for body apart", "for (auto &&item : co_await list()) {\n    if (a && b)\n        use(item);\n}"),
    ("a do-while after a statement", "co_await step();\ndo {\n    next();\n} while (a && b);"),
    ("comments and literals", '// co_await f(a ? b : c)\nco_await say("a ? b && c || d", \'?\', R"(x ? y)");'
     "\n/* co_await g() && h() */"),
    ("a digit separator", "co_await wait(1'000);\nconst char mark = a ? '?' : '!';"),
    ("a default without a conditional", "QCoro::Task<> run(int n = 1, bool quick = true);"),
    ("a conditional default named in no awaited expression",
     "int pick(int n = k ? 1 : 2);\nQCoro::Task<> f()\n{\n    co_await g();\n    pick();\n}"),
    ("a conditional in a function after a coroutine",
     "QCoro::Task<> f()\n{\n    co_await g();\n}\nvoid h()\n{\n    if (a && b)\n        use(a ? 1 : 2);\n}"),
    ("a conditional in a class after a coroutine",
     "QCoro::Task<> f() { co_await g(); }\nstruct S {\n    int n = a ? 1 : 2;\n    bool b = c && d;\n};"),
    ("a conditional in a call after an awaited statement", "co_await g();\nuse(a ? 1 : 2);"),
]


def wrap(code):
    """A case's code inside a coroutine; a declaration or a macro stands at namespace level."""
    if code.startswith(("#define", "QCoro::Task<> run", "int pick", "QCoro::Task<> f()")):
        return code + "\n"
    return "QCoro::Task<> run()\n{\n" + "\n".join("    " + line for line in code.splitlines()) + "\n}\n"


def file_name(case):
    return "app/" + re.sub(r"\W+", "_", case) + ".cpp"


class CheckCoroutinesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        files = {file_name(case): wrap(code) for case, code, _ in REFUSED}
        files.update({file_name(case): wrap(code) for case, code in ACCEPTED})
        files.update(DEFAULTS_REFUSED)
        files["app/reader.h"] = DEFAULTS_TASK_ALIAS
        cls.files = files
        cls.status, cls.findings = cls.run_check(files)

    @staticmethod
    def run_check(files):
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "scripts"))
            # The check scans the tree it lies in.
            shutil.copy(SCRIPT, os.path.join(tree, "scripts", "check-coroutines"))
            write_git_tree(tree, files)
            run = subprocess.run([os.path.join(tree, "scripts", "check-coroutines")], capture_output=True,
                                 text=True)
        findings = {}
        for line in run.stderr.splitlines():
            m = re.match(r"coroutines: (\S+?):(\d+): (.*)", line)
            if m:
                findings.setdefault(m.group(1), []).append((int(m.group(2)), m.group(3)))
        return run.returncode, findings

    def test_each_miscompiled_form_is_refused_on_its_line(self):
        self.assertEqual(self.status, 1)
        for case, code, what in REFUSED:
            with self.subTest(case):
                found = self.findings.get(file_name(case), [])
                self.assertTrue(any(f.startswith(f"{what} in a full expression with co_await") for _, f in found),
                                found)
                # Reported where the operator is.
                operator = {"?:": "?"}.get(what, what)
                lines = wrap(code).splitlines()
                self.assertTrue(all(operator in lines[n - 1] for n, _ in found), found)

    def test_a_conditional_default_argument_of_an_awaited_function_is_refused(self):
        expected = {
            "app/save.h": "of a function returning a task",
            "app/store.h": "of a function returning a task",  # Reader is a task under another name.
            "app/label.h": "of label, named in a full expression with co_await at app/label.cpp:4",
            "app/request.h": "of Request, named in a full expression with co_await at app/request.cpp:3",
            "app/trailing.h": "of a function returning a task",
            "app/lambda.cpp": "of a function returning a task",
        }
        for name, says in expected.items():
            with self.subTest(name):
                found = self.findings.get(name, [])
                self.assertEqual(len(found), 1, found)
                self.assertIn("?: in a default argument " + says, found[0][1])
        for name in ("app/label.cpp", "app/request.cpp"):
            self.assertNotIn(name, self.findings)

    def test_the_clean_forms_pass(self):
        for case, _ in ACCEPTED:
            with self.subTest(case):
                self.assertEqual(self.findings.get(file_name(case), []), [])

    def test_the_repository_passes(self):
        run = subprocess.run([SCRIPT], capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stderr), (0, ""))


if __name__ == "__main__":
    unittest.main()
