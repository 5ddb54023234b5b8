#!/usr/bin/env python3
"""The README's picture of the web page, taken in headless Chromium.

  picture.py --page DIR --out PNG [--chromium CHROMIUM]

Opens the built page (web/build.sh) from the file system in a window 1440 pixels wide, converts
the bundled example document on it, opens the example into the palmtop, types the names into the
palmtop's "DOC to RTF" dialog, and takes a picture of the whole page, drawn with the fonts of
Debian's fonts-dejavu-core alone. The page's tests (test_page.py) take it the same way and fail
when it differs from docs/web/page.png by a pixel.
"""
import argparse
import os
import shutil
import sys
import tempfile

from test_page import picture_browser, picture_of_page


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--chromium', default=shutil.which('chromium') or 'chromium')
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='kalven-web-picture.')
    url = 'file://' + os.path.abspath(os.path.join(args.page, 'index.html'))
    try:
        browser = picture_browser(args.chromium, url, work)
        try:
            picture = picture_of_page(browser)
        finally:
            browser.close()
        with open(args.out, 'wb') as f:
            f.write(picture)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('picture of the page in ' + args.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
