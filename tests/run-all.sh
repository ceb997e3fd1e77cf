#!/usr/bin/env bash
# Builds and runs every test: the whole suite in the optimised build and again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets
# (their committed corpora, and a bounded exploration of about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."

for workflow in test sanitize fuzz; do
  echo "=== cmake --workflow --preset $workflow"
  cmake --workflow --preset "$workflow"
done
