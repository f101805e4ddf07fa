#!/usr/bin/env python3
"""Names every test that passed only when ctest ran it again.

`make test` runs each failed test a second time (--repeat until-pass:2), so
that a test starved on a busy machine does not fail the suite; this makes
sure such a pass never hides a failure. Reads ctest's own record of the run
(Testing/Temporary/LastTest.log under the build directory, given as the
argument), where each run of a test is a block ending in "Test Passed." or
"Test Failed."; what a test printed sits between "Output:" and
"<end of output>" and is never read as part of the record.

Prints nothing when no test needed a second run; always exits 0, so that the
suite's status stays ctest's.
"""

import re
import sys

START = re.compile(r'^\d+/\d+ Test: (.+)$')


def runs(lines):
    """(name, passed) for each run of a test, in the order they ended."""
    name = None
    in_output = False
    for line in lines:
        line = line.rstrip('\n')
        if in_output:
            # ctest ends a test's output on a line of its own, even when the
            # test's last line had no line end.
            if line.endswith('<end of output>'):
                in_output = False
            continue
        if line == 'Output:':
            in_output = True
            continue
        m = START.match(line)
        if m:
            name = m.group(1)
        elif name is not None and line in ('Test Passed.', 'Test Failed.'):
            yield name, line == 'Test Passed.'
            name = None


def main():
    if len(sys.argv) != 2:
        sys.stderr.write('usage: retried-tests.py BUILD/Testing/Temporary/LastTest.log\n')
        return 2
    try:
        with open(sys.argv[1], encoding='utf-8', errors='replace') as log:
            results = list(runs(log))
    except OSError as e:
        sys.stderr.write(f'retried-tests.py: cannot read the tests\' log: {e}\n')
        return 0
    failed = set()
    retried = []
    for name, passed in results:
        if not passed:
            failed.add(name)
        elif name in failed and name not in retried:
            retried.append(name)
    if retried:
        print()
        print('FLAKY: these tests failed once and passed only when run again; the failed')
        print(f'run\'s output is above and in {sys.argv[1]}:')
        for name in retried:
            print(f'    {name}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
