#!/bin/sh
# Installs what the viewer's browser test needs on a fresh Debian machine: the
# distribution's Chromium and the pinned Playwright package of package-lock.json.
set -eu
cd "$(dirname "$0")"
if ! command -v chromium >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends chromium nodejs npm
fi
npm ci --no-audit --no-fund
