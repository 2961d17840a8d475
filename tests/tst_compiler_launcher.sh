#!/usr/bin/env bash
# The build's compiler launcher (the script given as the first argument) with a stand-in compiler: the checksum
# beside a precompiled header describes that header and no other, since the compiler cache hashes it in the
# header's place. A stale one would have the cache hand back objects built on the old header.
set -euo pipefail
launcher="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# Writes $CONTENT to the file after -o, noting in <file>.during whether a checksum stood beside it meanwhile,
# and ends with $STATUS.
cat >compiler <<'EOF'
#!/usr/bin/env bash
out="" prev=""
for arg in "$@"; do
    if [[ $prev == -o ]]; then out="$arg"; fi
    prev="$arg"
done
if [[ -e $out.sum ]]; then echo present >"$out.during"; else echo absent >"$out.during"; fi
printf '%s' "$CONTENT" >"$out"
exit "${STATUS:-0}"
EOF
chmod +x compiler

failures=0
expect() {
    local what="$1"
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
describes() { [[ -e $1.sum && $(<"$1.sum") == "$(sha256sum "$1" | cut -d' ' -f1)" ]]; }
header() { "$launcher" ./compiler -x c++-header -c h.hpp -o h.hpp.gch; }

CONTENT=first header
expect "a new header gets its checksum" describes h.hpp.gch
old="$(<h.hpp.gch.sum)"

CONTENT=second header
expect "no checksum stands beside a header while it is rebuilt" [ "$(<h.hpp.gch.during)" = absent ]
expect "a rebuilt header gets its own checksum" describes h.hpp.gch
expect "the checksum changes with the header" [ "$(<h.hpp.gch.sum)" != "$old" ]

status=0
CONTENT=third STATUS=3 header || status=$?
expect "the compiler's failure is the launcher's" [ "$status" = 3 ]
expect "a header that failed to build has no checksum" [ ! -e h.hpp.gch.sum ]

CONTENT=object "$launcher" ./compiler -c a.cpp -o a.o
expect "an object gets no checksum" [ ! -e a.o.sum ]

if ((failures > 0)); then exit 1; fi
echo "PASS: the compiler launcher"
