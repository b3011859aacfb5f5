#!/bin/sh
# need-packages.sh SET: makes sure the Debian packages of cmake/debian-packages that SET (demo
# or test; test includes demo) needs are installed. Missing ones are installed with apt-get,
# saying which, when this may install (root, or sudo without a password); otherwise the one
# apt-get line that is needed is printed and the exit status is 2.
#
# DEPS_ROOT=DIR looks for every file and command under DIR instead of / and never installs
# (CI checks the check against an empty root); UUVORN_NO_INSTALL=1 never installs either.
set -eu
want=${1:-test}
list="$(dirname "$0")/debian-packages"
root=${DEPS_ROOT:-}

present() {
  case $1 in
    command:*)
      name=${1#command:}
      if [ -n "$root" ]; then
        for dir in /usr/local/bin /usr/bin /bin; do [ -x "$root$dir/$name" ] && return 0; done
        return 1
      fi
      command -v "$name" >/dev/null 2>&1 ;;
    file:*) [ -f "$root${1#file:}" ] ;;
    *) echo "need-packages.sh: unknown check '$1' in $list" >&2; exit 2 ;;
  esac
}

missing=
while read -r package set check; do
  case $package in ''|'#'*) continue ;; esac
  [ "$want" = test ] || [ "$set" = demo ] || continue
  present "$check" || missing="$missing $package"
done < "$list"
missing=${missing# }
[ -z "$missing" ] && exit 0

sudo=
if [ -z "$root" ] && [ "${UUVORN_NO_INSTALL:-}" != 1 ] && command -v apt-get >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    sudo=" "
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo="sudo "
  fi
fi
if [ -z "$sudo" ]; then
  echo "uuvorn: missing Debian packages: $missing; install them with" >&2
  echo "  sudo apt-get install $missing" >&2
  exit 2
fi
echo "uuvorn: installing the missing Debian packages: $missing" >&2
export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have no package lists yet.
${sudo}apt-get update -q >&2
# shellcheck disable=SC2086
${sudo}apt-get install -y -q $missing >&2
