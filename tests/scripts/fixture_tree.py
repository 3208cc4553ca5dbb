"""A small repository of its own for the tests of the repository's checks (scripts/)."""
import os
import subprocess


def write_git_tree(folder, files):
    """Writes {path: text} under folder and makes it a git repository that tracks them."""
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)
    subprocess.run(["git", "init", "-q", folder], check=True)
    subprocess.run(["git", "-C", folder, "add", "."], check=True)
