#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on a fresh Debian 12 machine
# (run as root), then configures and builds into ${BUILD_DIR:-build}.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev libqt6sql6-sqlite libsqlite3-dev sqlite3 libgl-dev
          fonts-liberation2 fontconfig poppler-utils xvfb xauth
          libgtest-dev
          g++-multilib qemu-user   # 32-bit register-convention test of the exports
          postgresql-15 libpq-dev openssl  # the server engine (libpq), the test cluster's certificates
          libssl-dev                            # the role password's PBKDF2 and HMAC on the client
          tzdata                                # tests run in a zone that skipped a midnight
          postgresql-15-orafce                  # Oracle's functions on the server (extension orafce)
          qt6-translations-l10n                 # Qt's own texts (print dialog, buttons) in Portuguese
          cups printer-driver-cups-pdf          # a real print service for the printing tests
          libcups2-dev                          # printing hands finished jobs to the print service
          libqpdf-dev qpdf                      # PDF bookmarks (outline) on written reports
          libxlsxwriter-dev                     # the report as a spreadsheet
          python3-openpyxl                      # the export tests read the spreadsheet back
          help2man)                             # kavro-r213's manual page, from its --help
bash scripts/apt-install.sh "${packages[@]}"

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${CMAKE_EXTRA:-}
cmake --build "$build" -j"$(nproc)"
