#!/bin/sh
# Bad command lines end with a message naming the fault and exit code 2, before anything starts;
# --help lists every command and option.
# Usage: command_line_test.sh KESTRUNE KESTRUNE_RELAY
set -u
kestrune="$1"
relay="$2"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT INT TERM
failed=0

# expect_usage_error WANTED PROGRAM ARGS...: exit 2 and WANTED in what it says.
expect_usage_error() {
    wanted="$1"
    shift
    "$@" >"$out" 2>&1 </dev/null
    rc=$?
    if [ "$rc" -ne 2 ] || ! grep -qF -- "$wanted" "$out"; then
        echo "FAIL: $* gave exit $rc, wanted 2 and \"$wanted\":"
        cat "$out"
        failed=1
    fi
}

expect_usage_error 'unknown option "--bogus"' "$kestrune" --bogus
expect_usage_error 'unknown command "frob"' "$kestrune" frob
expect_usage_error '--windowed takes WIDTHxHEIGHT from 320x200' "$kestrune" --windowed 1280
expect_usage_error '--windowed takes WIDTHxHEIGHT from 320x200' "$kestrune" --windowed 200x100
expect_usage_error '--server takes IPV4:PORT' "$kestrune" --server 127.0.0.1
expect_usage_error '--server: "relay.example.net" is not a numeric IPv4 address' "$kestrune" --server relay.example.net:7777
expect_usage_error '--server: "127.0.0.1:0" has no valid port' "$kestrune" simulate --online --server 127.0.0.1:0
expect_usage_error '--prefs needs a value' "$kestrune" --prefs
expect_usage_error 'name at least one scenario file' "$kestrune" scenario
expect_usage_error '--player takes a whole number from 0 to 15' "$kestrune" simulate --player 16
expect_usage_error '--level takes a whole number from 1 to 5' "$kestrune" simulate --level 0
expect_usage_error '--arcade takes --player, --level and --seed' "$kestrune" simulate --arcade --stage 1
expect_usage_error '--wait takes a whole number' "$kestrune" simulate --online --wait 0

expect_usage_error '--port wants 1..65535' "$relay" --port 0
expect_usage_error '--max-clients wants 1..4079' "$relay" --max-clients 4080
expect_usage_error '--overload-cpu wants a share from 0 to 1' "$relay" --overload-cpu 1.5
expect_usage_error '--bind: "relay.local" is not a numeric IPv4 address' "$relay" --bind relay.local
expect_usage_error 'need --directory' "$relay" --node-name eu-1
expect_usage_error '--public-address: "relay1.example.net" is not a numeric IPv4 address' "$relay" \
    --directory redis://127.0.0.1:6379 --public-address relay1.example.net:7777
expect_usage_error '--public-address' "$relay" --bind 0.0.0.0 --directory redis://127.0.0.1:6379
expect_usage_error 'unknown option --bogus' "$relay" --bogus

if ! "$kestrune" --help >"$out" 2>&1; then
    echo "FAIL: kestrune --help did not exit 0"
    failed=1
fi
for word in scenario "simulate [" "simulate --arcade" "simulate --online" --server --prefs --data --windowed \
    --fullscreen --realtime --scene; do
    grep -qF -- "$word" "$out" || { echo "FAIL: kestrune --help does not name $word"; failed=1; }
done
if ! "$relay" --help >"$out" 2>&1; then
    echo "FAIL: kestrune-relay --help did not exit 0"
    failed=1
fi
for word in --port --bind --max-clients --overload-cpu --directory --node-name --public-address --fault-delay; do
    grep -qF -- "$word" "$out" || { echo "FAIL: kestrune-relay --help does not name $word"; failed=1; }
done
exit "$failed"
