#!/usr/bin/env bash
# web.sh: the page. Installs what is missing (Debian's emscripten and chromium, puppeteer-core
# from npm into tests/web/ for the page's tests), builds into build-web/ and prints the page's
# folder. With --serve it then serves that folder on 127.0.0.1 and prints the address; with
# --tools-only it installs and stops (scripts/setup.sh's part for the page's tests).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=false
tools_only=false
port=${CRAGFIELD_WEB_PORT:-8037}
for option in "$@"; do
  case "$option" in
    --serve) serve=true ;;
    --tools-only) tools_only=true ;;
    *) echo "web: unknown option $option (expected --serve or --tools-only)" >&2; exit 2 ;;
  esac
done

missing=()
for p in emscripten chromium npm; do
  # npm may come with a Node.js of another origin than Debian's; then it is there already.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  echo "web: installing puppeteer-core into tests/web/node_modules" >&2
  (cd tests/web && npm install --no-audit --no-fund --silent >/dev/null)
fi
$tools_only && exit 0

# Debian's Emscripten finds acorn and the other node tools only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCRAGFIELD_TESTS=OFF \
    -DCRAGFIELD_BENCH=OFF >/dev/null
fi
cmake --build build-web -j2 --target cragfield >&2
page=$(pwd)/build-web
echo "$page"
if $serve; then
  echo "web: serving http://127.0.0.1:$port/index.html (Ctrl+C stops)" >&2
  echo "http://127.0.0.1:$port/index.html"
  # .wasm must go out as application/wasm for the browser to compile it as it streams.
  exec python3 -c '
import http.server, sys, functools
http.server.SimpleHTTPRequestHandler.extensions_map[".wasm"] = "application/wasm"
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[2])
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), handler).serve_forever()
' "$port" "$page"
fi
