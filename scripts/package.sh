#!/usr/bin/env bash
# Builds the Debian package of the headless bot: build/quorvane_<version>_<arch>.deb, its path the
# last line printed. It holds /usr/bin/quorvane, /usr/bin/quorvane-rcon, the control library under
# /usr/lib/quorvane/ (stripped, root's), the unit template quorvane@.service, the docs and the
# commented example settings file; no
# window, simulator or test tool. Builds in build/ (configured and built by setup.sh on first use).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$top/build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  QUORVANE_BUILD_DIR="$build" "$top/scripts/setup.sh"
fi
for tool in dpkg-deb dpkg-shlibdeps strip; do
  if ! command -v "$tool" > /dev/null; then
    echo "package.sh needs $tool (dpkg-dev, binutils)" >&2
    exit 1
  fi
done
cmake --build "$build" --target quorvane-headless quorvane-rcon Varnholt32 settings_example > /dev/null

version="$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt" | head -n 1)"
arch="$(dpkg --print-architecture)"
deb="$build/quorvane_${version}_${arch}.deb"
stage="$build/package/quorvane"
rm -rf "$build/package"
mkdir -p "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/lib/quorvane" "$stage/lib/systemd/system" \
  "$stage/usr/share/doc/quorvane/examples"

# quorvane-rcon finds the library in its own folder, so it lives beside it; /usr/bin has a link.
# quorvane itself links the control's exchange and loads no library.
install -m 755 "$build/bin/quorvane" "$stage/usr/bin/quorvane"
install -m 755 "$build/bin/quorvane-rcon" "$stage/usr/lib/quorvane/quorvane-rcon"
install -m 644 "$build/bin/libVarnholt32.so" "$stage/usr/lib/quorvane/libVarnholt32.so"
ln -s ../lib/quorvane/quorvane-rcon "$stage/usr/bin/quorvane-rcon"
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$stage/usr/bin/quorvane" "$stage/usr/lib/quorvane/quorvane-rcon" \
  "$stage/usr/lib/quorvane/libVarnholt32.so"

install -m 644 "$top/packaging/debian/quorvane@.service" "$stage/lib/systemd/system/"
install -m 644 "$top/packaging/debian/copyright" "$stage/usr/share/doc/quorvane/copyright"
install -m 644 "$top/README.md" "$stage/usr/share/doc/quorvane/README.md"
# Every key with its comment, made from the key table by the build.
install -m 644 "$build/bin/settings.example.txt" "$stage/usr/share/doc/quorvane/examples/"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -R -d "@$(git -C "$top" log -1 --format=%ct 2> /dev/null || date +%s)")/" \
  "$top/packaging/debian/changelog" | gzip -9n > "$stage/usr/share/doc/quorvane/changelog.gz"
chmod 644 "$stage/usr/share/doc/quorvane/changelog.gz"
for script in postinst prerm postrm; do
  install -m 755 "$top/packaging/debian/$script" "$stage/DEBIAN/$script"
done

# The runtime packages the programs and the library need, as dpkg-shlibdeps finds them.
shlibs="$build/package/shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: quorvane\n\nPackage: quorvane\nArchitecture: any\n' > "$shlibs/debian/control"
depends="$(cd "$shlibs" && dpkg-shlibdeps -O -e"$stage/usr/bin/quorvane" \
  -e"$stage/usr/lib/quorvane/quorvane-rcon" -e"$stage/usr/lib/quorvane/libVarnholt32.so" \
  2> /dev/null | sed -n 's/^shlibs:Depends=//p')"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" "$top/packaging/debian/control.in" > "$stage/DEBIAN/control"
(cd "$stage" && find usr lib -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 755 {} +

dpkg-deb --build --root-owner-group -Zxz "$stage" "$deb" > /dev/null
echo "$deb"
