#!/usr/bin/env bash
# Builds the Debian package from a configured build tree, unpacks it into a
# scratch root with dpkg -x and runs the packaged viewer's --version there;
# checks that the menu entry and the icon are in the package, and that the
# packaged Python module imports with Debian's python3 when it was built.
# Usage: test_deb.sh <build dir> <version>
# Exits 77 (skipped) when cpack or dpkg is missing.
set -u
build=$(realpath "$1")
version=$2

for tool in cpack dpkg dpkg-deb; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$work" && cpack -G DEB -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1); then
    echo "FAIL: cpack did not build the package"
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
    echo "FAIL: no .deb written"
    cat "$work/cpack.log"
    exit 1
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ "$(dpkg-deb -f "$deb" Package)" = orvelle ] || fail "package name is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is $(dpkg-deb -f "$deb" Version)"
dpkg-deb -f "$deb" Depends | grep -q 'qt6' || fail "no Qt in Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libexpat1 (>= 2.5.0-1+deb12u2)' ||
    fail "no expat with its security fixes in Depends: $(dpkg-deb -f "$deb" Depends)"

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for file in usr/bin/orvelle usr/share/applications/orvelle.desktop \
    usr/share/icons/hicolor/scalable/apps/orvelle.svg; do
    [ -f "$root/$file" ] || fail "$file is not in the package"
done
grep -q '^Exec=orvelle %f$' "$root/usr/share/applications/orvelle.desktop" ||
    fail "the menu entry does not open a file with orvelle"
grep -q '^MimeType=.*application/xml' "$root/usr/share/applications/orvelle.desktop" ||
    fail "the menu entry does not offer to open XML files"

out=$(cd "$work" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" timeout 20 \
    "$root/usr/bin/orvelle" --version 2>"$work/err")
status=$?
[ $status -eq 0 ] || fail "orvelle --version ended with $status: $(cat "$work/err")"
[ "$out" = "orvelle $version" ] || fail "orvelle --version printed '$out'"

# The module is packaged when the build tree has one.
module=$(ls "$build"/python/orvelle/_core*.so 2>/dev/null | head -n1)
if [ -n "$module" ]; then
    dpkg-deb -f "$deb" Depends | grep -q 'python3-pandas' ||
        fail "no pandas in Depends: $(dpkg-deb -f "$deb" Depends)"
    packaged=$(cd "$root" && ls -d usr/lib/python3*/dist-packages/orvelle 2>/dev/null | head -n1)
    if [ -z "$packaged" ]; then
        fail "the orvelle Python module is not in the package"
    else
        for file in __init__.py "$(basename "$module")"; do
            [ -f "$root/$packaged/$file" ] || fail "$packaged/$file is not in the package"
        done
        # Debian's python3 finds it there once installed: the package's
        # folder is one of its own under /usr.
        /usr/bin/python3 -c 'import sys; sys.exit(0 if "/'"${packaged%/orvelle}"'" in sys.path else 1)' ||
            fail "Debian's python3 does not look in /${packaged%/orvelle}"
        imported=$(cd "$work" && PYTHONPATH="$root/${packaged%/orvelle}" timeout 60 /usr/bin/python3 -c \
            'import orvelle; print(orvelle.__file__, orvelle.TABLES[0])' 2>"$work/err")
        case "$imported" in
        "$root/$packaged/__init__.py agents") ;;
        *) fail "the packaged module does not import: '$imported' $(cat "$work/err")" ;;
        esac
    fi
fi

[ $failures -eq 0 ] && echo "PASS: $(basename "$deb")"
exit $((failures > 0))
