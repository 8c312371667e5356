#!/usr/bin/env bash
# Builds the static site with the web preset and runs the browser tests in Chromium and Firefox
# (puppeteer-core from npm, installed with npm ci from the committed lock file).
#   scripts/test-web.sh
#   FORMS_WEB_BROWSERS=chromium scripts/test-web.sh    one browser
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh web
command -v npm >/dev/null || scripts/install-deps.sh web-npm
cmake --preset web >/dev/null
cmake --build --preset web -- -j2
(cd tests/e2e/web && npm ci --no-audit --no-fund --loglevel=error)
node --test tests/e2e/web/
