#!/bin/sh
# Rewrites the expected files of tests/golden after an intended change.
set -e
cd "$(dirname "$0")/.."
cmake --build --preset default
PELLUX_UPDATE_GOLDEN=1 ./build/default/tests/pellux_tests --gtest_filter='Golden/*'
git status --short tests/golden
