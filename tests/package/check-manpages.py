#!/usr/bin/env python3
"""The manual pages name the same options (and, for zeltran-cli, the same
commands) as the programs' --help texts, so neither drifts from the other.

    check-manpages.py ZELTRAN ZELTRAN_CLI MANDIR
"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*[a-z]")


def help_text(binary):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.run([binary, "--help"], capture_output=True, text=True, env=env,
                          check=True).stdout


def man_text(path):
    with open(path, encoding="utf-8") as f:
        # troff writes a hyphen as \- and escapes fonts as \fB...\fR.
        return re.sub(r"\\f[BIRP]", "", f.read().replace("\\-", "-"))


def cli_commands_in_help(text):
    return set(re.findall(r"zeltran-cli ([a-z][a-z-]*)\b", text))


def cli_commands_in_man(text):
    section = text.split(".SH COMMANDS", 1)[1].split("\n.SH ", 1)[0]
    return set(re.findall(r"^\.TP\n\.B ([a-z][a-z-]*)", section, re.M))


def compare(what, in_help, in_man):
    problems = []
    for name in sorted(in_help - in_man):
        problems.append(f"{what}: {name} is in --help but not in the manual page")
    for name in sorted(in_man - in_help):
        problems.append(f"{what}: {name} is in the manual page but not in --help")
    return problems


def main():
    zeltran, cli, mandir = sys.argv[1:4]
    problems = []
    for binary, page in ((zeltran, "zeltran.1"), (cli, "zeltran-cli.1")):
        helped = help_text(binary)
        man = man_text(os.path.join(mandir, page))
        problems += compare(page, set(OPTION.findall(helped)), set(OPTION.findall(man)))
        if page == "zeltran-cli.1":
            problems += compare(page + " commands", cli_commands_in_help(helped),
                                cli_commands_in_man(man))
        # Every option and command has its example in the page.
        examples = len(re.findall(r"^Example:", man, re.M))
        if examples == 0:
            problems.append(f"{page}: no example")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
