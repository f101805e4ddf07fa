#!/usr/bin/env python3
"""Pins the page's files to one build.

    pin_page.py DIR INDEX_TEMPLATE SW_TEMPLATE FILE...

Writes into DIR, where the page's other files already are:
  pins.js     the Subresource Integrity of the files page.js fetches
              (fingerfall.js, fingerfall.wasm, the paragraph files) and the
              build's identity;
  index.html  the template with an import map that pins every module and
              integrity on each script and preload, so that a file of
              another build is refused, never run beside this one's;
  sw.js       the template told the build's identity and the integrity of
              every file it keeps (FILE...), so that its copy for offline
              play is one build's, whole.
A page thus checks one identity at start-up, its index.html's: every file
it runs is the one that index.html was built with.
"""
import base64
import hashlib
import json
import os
import re
import sys


def integrity(data):
    return 'sha256-' + base64.b64encode(hashlib.sha256(data).digest()).decode('ascii')


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, text):
    # Written whole and renamed: a server never gives half a file.
    temporary = path + '.pinning'
    with open(temporary, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
    os.replace(temporary, path)


def main():
    out, index_template, sw_template = sys.argv[1:4]
    kept = sys.argv[4:]
    pin = lambda name: integrity(read(os.path.join(out, name)))
    fetched = ['fingerfall.js', 'fingerfall.wasm'] + sorted(n for n in kept if re.fullmatch(r'FF-P[0-9]+\.TYP', n))

    # The identity of a build is that of its files' contents.
    contents = hashlib.sha256()
    for name in sorted(set(kept) - {'index.html', 'pins.js', 'sw.js', './'}):
        contents.update(name.encode() + b'\0' + hashlib.sha256(read(os.path.join(out, name))).digest())
    contents.update(read(index_template))
    build = contents.hexdigest()[:16]

    pins = {name: pin(name) for name in fetched}
    write(os.path.join(out, 'pins.js'),
          '// Made by the build (tools/pin_page.py): the files page.js fetches, each\n'
          '// with its integrity, and the identity of the build they belong to.\n'
          'export const build = ' + json.dumps(build) + ';\n'
          'export const pins = ' + json.dumps(pins, indent=2) + ';\n')

    modules = sorted(n for n in kept if n.endswith('.js') and n not in ('fingerfall.js', 'sound.js', 'sw.js'))
    if 'pins.js' not in modules:
        modules.append('pins.js')
    module_pins = {'./' + name: pin(name) for name in modules}
    html = read(index_template).decode('utf-8')
    importmap = ('<script type="importmap">' + json.dumps({'integrity': module_pins}, sort_keys=True) + '</script>\n')
    first_module = html.index('<script type="module"')
    html = html[:first_module] + importmap + html[first_module:]

    def pinned(match):
        name = match.group(2)
        if './' + name in module_pins:
            value = module_pins['./' + name]
        elif name in pins:
            value = pins[name]
        else:
            return match.group(0)
        return match.group(1) + ' integrity="' + value + '"'
    # A preload "as fetch" takes no integrity (page.js checks those files'
    # bytes itself): only the scripts are pinned here.
    html = re.sub(r'(<(?:script type="module" src|link rel="preload" href)="([^"]+\.js)")', pinned, html)
    html = html.replace('@FF_WEB_BUILD@', build)
    write(os.path.join(out, 'index.html'), html)

    every = {}
    for name in kept:
        every[name] = pin('index.html' if name == './' else name)
    sw = read(sw_template).decode('utf-8')
    sw = sw.replace('@FF_WEB_BUILD@', build).replace('@FF_WEB_PINS@', json.dumps(every, indent=2, sort_keys=True))
    write(os.path.join(out, 'sw.js'), sw)


if __name__ == '__main__':
    main()
