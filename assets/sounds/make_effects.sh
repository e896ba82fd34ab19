#!/usr/bin/env bash
# make_effects.sh [DIR]: synthesises the table's sound effects with SoX into DIR (default: the
# folder of this script), as 22050 Hz mono 16-bit WAV files:
#   card_dealt.wav  a soft flick of a card sliding off the deck
#   card_laid.wav   a card laid on the table
#   points.wav      two bright notes for points scored
#   your_turn.wav   a soft bell when the table waits for the player
#   win.wav         a rising major arpeggio
#   loss.wav        a falling minor phrase
# Nothing is sampled: every sound is made here from noise and plucked or sine tones, quieter than
# the music. -R keeps the noise the same from run to run, so the files only change with this script.
set -euo pipefail
out=${1:-$(dirname "$0")}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)
sx() { sox -R -q "$@"; }

# A flick: a short burst of pink noise, band-limited, falling away fast.
sx -n "${fmt[@]}" "$out/card_dealt.wav" synth 0.12 pinknoise highpass 1200 lowpass 6000 \
    fade q 0.005 0.12 0.09 gain -6

# A card laid: a low knock of brown noise with a short body tone under it.
sx -n "${fmt[@]}" "$tmp/knock.wav" synth 0.07 brownnoise lowpass 900 fade q 0.002 0.07 0.06 gain -6
sx -n "${fmt[@]}" "$tmp/body.wav" synth 0.07 sine 190 fade q 0.002 0.07 0.065 gain -12
sx -m "$tmp/knock.wav" "$tmp/body.wav" "$out/card_laid.wav" gain -6

# A note: a plucked tone of FREQ for SECONDS, fading out.
note() { sx -n "${fmt[@]}" "$1" synth "$3" pluck "$2" fade q 0.003 "$3" "$(awk -v d="$3" 'BEGIN { print d * 0.8 }')"; }

note "$tmp/p1.wav" 880 0.11
note "$tmp/p2.wav" 1318.5 0.22
sx "$tmp/p1.wav" "$tmp/p2.wav" "$out/points.wav" gain -10

# A bell: a sine with a quieter fifth above it, decaying.
sx -n "${fmt[@]}" "$tmp/b1.wav" synth 0.45 sine 659.3 fade q 0.005 0.45 0.42 gain -3
sx -n "${fmt[@]}" "$tmp/b2.wav" synth 0.45 sine 1318.5 fade q 0.005 0.45 0.44 gain -15
sx -m "$tmp/b1.wav" "$tmp/b2.wav" "$out/your_turn.wav" gain -12

note "$tmp/w1.wav" 523.3 0.13
note "$tmp/w2.wav" 659.3 0.13
note "$tmp/w3.wav" 784.0 0.13
note "$tmp/w4.wav" 1046.5 0.5
sx "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav" "$out/win.wav" gain -10

note "$tmp/l1.wav" 392.0 0.25
note "$tmp/l2.wav" 311.1 0.25
note "$tmp/l3.wav" 261.6 0.6
sx "$tmp/l1.wav" "$tmp/l2.wav" "$tmp/l3.wav" "$out/loss.wav" gain -10
