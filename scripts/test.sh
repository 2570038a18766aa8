#!/usr/bin/env bash
# Builds everything and runs the whole test suite: installs what is missing,
# then the dev workflow (Debug, warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --workflow --preset dev
