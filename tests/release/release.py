"""What the release tests share: the tree's root, the release's name, version and date as the
build wrote them, and the time stamp the release files carry."""

import os
import shlex
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read_env(path):
    """The assignments of a release.env (name='...' lines) as a dict."""
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.strip().partition("=")
            if sep:
                values[key] = shlex.split(value)[0]
    return values


def source_date_epoch():
    """The time stamp scripts/package.sh gives every file: SOURCE_DATE_EPOCH, else the last
    commit's time."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True, text=True,
                              check=True).stdout)
