#!/usr/bin/env bash
# The install script without the network: apt-get, sudo and id are stand-ins
# that record their calls, so the test needs no root and changes nothing.
set -u
script="$1"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
calls="$fake/calls"
for tool in apt-get sudo; do
  cat > "$fake/$tool" <<EOS
#!/usr/bin/env bash
echo "$tool \$*" >> "$calls"
[ "$tool" = sudo ] && exec "\$@"
exit 0
EOS
  chmod +x "$fake/$tool"
done
printf '#!/bin/sh\necho 1000\n' > "$fake/id"
chmod +x "$fake/id"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Everything present: nothing printed, nothing called, twice in a row.
installed=$(dpkg-query -W -f='${Package}\n' bash coreutils dpkg | sort -u | tr '\n' ' ')
for round in 1 2; do
  out=$(PATH="$fake:$PATH" bash "$script" $installed 2>&1); rc=$?
  [ $rc -eq 0 ] || fail "round $round: exit $rc"
  [ -z "$out" ] || fail "round $round printed: $out"
  [ ! -e "$calls" ] || fail "round $round called: $(cat "$calls")"
done

# A missing package: one line, apt-get through sudo, waiting for the lock.
out=$(PATH="$fake:$PATH" bash "$script" bash tallowmere-no-such-package 2>&1); rc=$?
[ $rc -eq 0 ] || fail "install: exit $rc"
[ "$out" = "install-deps: installing tallowmere-no-such-package" ] || fail "install printed: $out"
grep -q '^sudo apt-get .*DPkg::Lock::Timeout=.* install .*tallowmere-no-such-package' "$calls" ||
  fail "install calls: $(cat "$calls" 2>/dev/null)"

# Missing, without root and without sudo: a clear line, exit 1, no apt.
rm -f "$calls"
bare="$fake/bare"
mkdir "$bare"
for tool in dpkg-query grep; do ln -s "$(command -v $tool)" "$bare/$tool"; done
ln -s "$fake/id" "$bare/id"
ln -s "$fake/apt-get" "$bare/apt-get"
out=$(PATH="$bare" "$BASH" "$script" tallowmere-no-such-package 2>&1); rc=$?
[ $rc -eq 1 ] || fail "no sudo: exit $rc"
case "$out" in *"missing tallowmere-no-such-package"*) ;; *) fail "no sudo printed: $out" ;; esac
[ ! -e "$calls" ] || fail "no sudo called: $(cat "$calls")"

[ $failures -eq 0 ] && echo "install-deps: all cases passed"
exit $failures
