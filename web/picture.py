#!/usr/bin/env python3
"""The README's picture of the web page, taken in headless Chromium.

  picture.py --page DIR --out PNG [--chromium CHROMIUM]

Opens the built page (web/build.sh) from the file system, converts the bundled example
document on it, opens the example into the palmtop, types the names into the palmtop's
"DOC to RTF" dialog, and takes a picture of the whole page.
"""
import argparse
import base64
import os
import shutil
import sys
import tempfile

from test_page import HERE, Chromium, key_strokes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--chromium', default=shutil.which('chromium') or 'chromium')
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='kalven-web-picture.')
    example = os.path.abspath(os.path.join(HERE, '..', 'examples', 'example.doc'))
    url = 'file://' + os.path.abspath(os.path.join(args.page, 'index.html'))
    browser = Chromium(args.chromium, url, os.path.join(work, 'profile'))
    try:
        browser.call('Emulation.setDeviceMetricsOverride', {
            'width': 1360, 'height': 900, 'deviceScaleFactor': 1, 'mobile': False},
            session=True)
        browser.wait_for('document.readyState === "complete" && !!window.kalvenPage',
                         'the page to load')
        browser.call('DOM.setFileInputFiles', {'files': [example],
                                               'nodeId': browser.node('#file')}, session=True)
        browser.wait_for('kalvenPage.batch.runs > 0', 'the conversion')
        browser.evaluate('kalvenPage.whenPalmtopIdle()')
        browser.call('DOM.setFileInputFiles', {'files': [example],
                                               'nodeId': browser.node('#palmtop-files')},
                     session=True)
        browser.wait_for('kalvenPage.palm.files.has("example.doc")', 'the palmtop file')
        browser.evaluate('document.getElementById("palmtop").focus()')
        for name in ['F2'] + list('example.doc') + ['Tab'] + list('example.rtf'):
            for event in key_strokes(name):
                browser.call('Input.dispatchKeyEvent', event, session=True)
        browser.evaluate('kalvenPage.whenPalmtopIdle()')
        height = browser.evaluate('Math.ceil(document.documentElement.scrollHeight)')
        shot = browser.call('Page.captureScreenshot', {
            'format': 'png', 'captureBeyondViewport': True,
            'clip': {'x': 0, 'y': 0, 'width': 1360, 'height': height, 'scale': 1}},
            session=True)
        with open(args.out, 'wb') as f:
            f.write(base64.b64decode(shot['data']))
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    print('picture of the page in ' + args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
