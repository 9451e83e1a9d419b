#!/usr/bin/env bash
# scripts/layers.sh on the tree as it is, and on scratch copies of its sources with one
# wrong-way include put in each: the tree passes, each copy fails with the file, the line and
# the include named.
#   layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# A fresh copy of the sources the check reads, and the check itself.
copy_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  (cd "$source_dir" &&
    find . \( -path './build*' -o -path ./.git \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print |
    xargs cp --parents -t "$scratch/tree" scripts/layers.sh)
}

copy_tree
bash "$source_dir/scripts/layers.sh" "$source_dir" >/dev/null || fail "the tree itself does not keep the layers"
bash "$scratch/tree/scripts/layers.sh" >/dev/null || fail "an untouched copy does not keep the layers"

# file|line put in at its top|what the failure must say besides file:1
cases=(
  'geom/matrix.cpp|#include "render/frame/frame_buffer.h"|geom may not include render'
  'geom/standard_views.cpp|#include "platform/win/win.h"|geom may not include platform/win'
  'platform/win/message_loop.cpp|#include "app/startup.h"|platform/win may not include app'
  'shell/redraw_requests.cpp|#include "platform/host/headless/headless_host.h"|shell may not include platform/host/headless'
  'app/drawing_thread.cpp|#include "app/test_support/headless_session.h"|app may not include app/test_support'
  'app/viewer/viewer_main.cpp|#include "storm/storm_run.h"|app/viewer may not include storm'
  'scene/scene_list.cpp|#include <QWidget>|scene may not include <Qt>'
  'tests/geom/matrix_test.cpp|#include <QImage>|tests may not include <Qt>'
  'geom/matrix.h|#  include <render/frame/frame_buffer.h>|geom may not include render'
  'render/pass/render_pass.cpp|#include "mouse_tools/tool_stack.h"|render may not include mouse_tools'
  'mouse_tools/pan_tool.cpp|#include "../app/startup.h"|names no file from the repository root'
  'newlayer/thing.cpp|#include "shell/redraw_requests.h"|the folder newlayer is in no layer'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  copy_tree
  mkdir -p "$scratch/tree/$(dirname "$file")"
  { echo "$line"; cat "$scratch/tree/$file" 2>/dev/null || true; } >"$scratch/tree/$file.new"
  mv "$scratch/tree/$file.new" "$scratch/tree/$file"
  if output=$(bash "$scratch/tree/scripts/layers.sh" 2>&1); then
    fail "$file with $line passed the check"
  elif ! grep -qF -- "$file" <<<"$output" || ! grep -qF -- "$expected" <<<"$output"; then
    fail "$file with $line: expected \"$file...$expected\", got: $output"
  elif [ "$file" != newlayer/thing.cpp ] && ! grep -qF -- "$file:1: $line" <<<"$output"; then
    fail "$file with $line: the failure names no file:line and include: $output"
  fi
done

[ "$status" -eq 0 ] && echo "the tree keeps the layers; ${#cases[@]} wrong-way includes each failed the check"
exit "$status"
