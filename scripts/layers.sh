#!/usr/bin/env bash
# The layers the sources keep: which folders may include which. Every #include of a file of the
# repository and of a Qt header is held against the table below; any other include fails the
# check with its file, line and text, and so does a folder of sources that the table names not.
#   bash scripts/layers.sh [ROOT]    checks the tree at ROOT (default: this repository)
set -euo pipefail
root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)

# A layer is a folder, or with /** a folder and every folder below it that has no entry of its
# own. Its files may include its own headers and those of the layers listed after the colon.
# "name = ..." defines a group that $name stands for; * is every layer; <Qt> is Qt's headers.
table='
services = platform platform/dos platform/files platform/gpi platform/win
program  = $services shell geom scene render mouse_tools resources app
hosts    = platform/host platform/host/headless

platform                      :
platform/dos                  : platform
platform/files                : platform
platform/gpi                  : platform
platform/host                 : platform platform/gpi
platform/host/headless        : platform platform/gpi platform/host
platform/host/qt              : platform platform/dos platform/gpi platform/host <Qt>
platform/host/qt/test_support : platform platform/gpi platform/host platform/host/qt <Qt>
platform/win                  : platform platform/dos platform/files platform/gpi platform/host
png                           : platform platform/files
resources                     : platform platform/win
resources/icon_export         : platform platform/win resources png
shell                         : $services
geom                          : platform shell
scene                         : $services shell geom
render/**                     : $services shell geom scene
mouse_tools                   : $services shell geom scene render
app                           : $services shell geom scene render mouse_tools resources
app/viewer                    : $program platform/host platform/host/qt
app/snapshot                  : $program $hosts png
app/test_support              : $program $hosts
storm                         : $program app/test_support $hosts
bench/**                      : $program app/test_support $hosts png platform/host/qt platform/host/qt/test_support
fuzz                          : $program app/snapshot
tests/**                      : *
'

cd "$root"
files=$(find . \( -path './build*' -o -path ./.git \) -prune -o -type f -print | sed 's#^\./##' | sort)
grep -E '\.(h|cpp)$' <<<"$files" | tr '\n' '\0' |
  xargs -0 grep -Hn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null |
  awk -v table="$table" -v files="$files" '
    function parent(folder) { return folder ~ /\// ? substr(folder, 1, match(folder, /\/[^\/]*$/) - 1) : "" }
    function folderOf(path) { return parent(path) }
    # The layer of a folder: its own entry, else the nearest folder above it with /**.
    function layerOf(folder,   f) {
      if (folder in entry) return folder
      for (f = parent(folder); f != ""; f = parent(f)) if (f in recursive) return f
      return ""
    }
    function fail(text) { print text; failed = 1 }
    # A list with each $name replaced by the group it names (groups come before their use).
    function expand(words,   n, w, i, out) {
      n = split(words, w, " ")
      out = ""
      for (i = 1; i <= n; i++) {
        if (w[i] ~ /^\$/) {
          if (!(substr(w[i], 2) in group)) fail("scripts/layers.sh: no group " w[i])
          out = out " " group[substr(w[i], 2)]
        } else {
          out = out " " w[i]
        }
      }
      return out
    }
    BEGIN {
      n = split(files, list, "\n")
      for (i = 1; i <= n; i++) {
        repoFile[list[i]] = 1
        for (f = folderOf(list[i]); f != ""; f = parent(f)) folderExists[f] = 1
      }
      n = split(table, lines, "\n")
      for (i = 1; i <= n; i++) {
        line = lines[i]
        if (line ~ /^[[:space:]]*$/) continue
        if (line ~ /=/) {
          split(line, half, "="); gsub(/[[:space:]]/, "", half[1])
          group[half[1]] = expand(half[2])
          continue
        }
        split(line, half, ":"); layer = half[1]; gsub(/[[:space:]]/, "", layer)
        if (layer ~ /\/\*\*$/) { layer = substr(layer, 1, length(layer) - 3); recursive[layer] = 1 }
        entry[layer] = 1
        if (!(layer in folderExists)) fail("scripts/layers.sh: the entry " layer " names no folder of the tree")
        m = split(expand(half[2]), names, " ")
        for (j = 1; j <= m; j++) {
          if (names[j] == "*") {
            anyLayer[layer] = 1
          } else {
            allowed[layer, names[j]] = 1
          }
        }
      }
    }
    {
      # file:line:text
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); number = rest; sub(/:.*/, "", number)
      text = substr(rest, length(number) + 2); sub(/^[[:space:]]*/, "", text)
      if (!match(text, /[<"][^>"]+[>"]/)) next
      quoted = substr(text, RSTART, 1) == "\""
      name = substr(text, RSTART + 1, RLENGTH - 2)
      folder = folderOf(file)
      from = layerOf(folder)
      if (from == "") {
        if (!(folder in reportedFolder)) fail(file ": the folder " folder " is in no layer of scripts/layers.sh")
        reportedFolder[folder] = 1
        next
      }
      if (name in repoFile) {
        to = layerOf(folderOf(name))
        if (to == "") to = folderOf(name)
      } else if (quoted) {
        fail(file ":" number ": " text ": names no file from the repository root")
        next
      } else if (name ~ /^Q/) {
        to = "<Qt>"
      } else {
        next  # a header of the system or of a library
      }
      ++includes
      if (to == from || ((from, to) in allowed) || (from in anyLayer && to != "<Qt>")) next
      fail(file ":" number ": " text ": " from " may not include " to)
    }
    END {
      if (failed) exit 1
      print "layers: " includes " includes keep the table"
    }'
