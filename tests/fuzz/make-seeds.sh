#!/usr/bin/env bash
# Remakes the seed corpora: the program's own writers (MakeSeeds from the fuzz
# build), WAV files of other formats made by sox, sound files of every format
# the decoder reads made by Debian's encoders, and command lines.
# usage: tests/fuzz/make-seeds.sh BUILD_FUZZ_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: make-seeds.sh BUILD_FUZZ_DIR}
corpus=$here/corpus
for target in WaveFileFuzz SetupFileFuzz AreaFileFuzz ShiftJisFuzz CliFuzz DecodeFuzz; do mkdir -p "$corpus/$target"; done

"$build/tests/fuzz/MakeSeeds" "$corpus"

# sox's files carry what our writer never writes: a LIST chunk, WAVE_FORMAT_EXTENSIBLE,
# 24-bit and float samples, a rate that is no CD rate. The 8 parameter bytes go first.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sox_seed() {
  local name=$1 parameters=$2; shift 2
  sox -n "$@" "$scratch/$name.wav" synth 0.02 sine 440 vol 0.5
  { printf "$parameters"; cat "$scratch/$name.wav"; } >"$corpus/WaveFileFuzz/sox-$name"
}
sox_seed s16-stereo-comment '\x02\x00\x00\x08\x01\x01\x01\x01' --comment "take one" -r 8000 -c 2 -b 16 -e signed
sox_seed u8-mono '\x04\x00\x00\x01\x02\x02\x02\x02' -r 11025 -c 1 -b 8 -e unsigned
sox_seed s24-mono '\x00\x00\x00\x08\x03\x03\x03\x03' -r 8000 -c 1 -b 24 -e signed
sox_seed float-mono '\x00\x00\x00\x08\x04\x04\x04\x04' -r 8000 -c 1 -b 32 -e float
sox_seed s16-four-channels '\x00\x00\x00\x08\x05\x05\x05\x05' -r 8000 -c 4 -b 16 -e signed
sox_seed s16-mono-7350 '\xff\x80\x00\x03\x06\x06\x06\x06' -r 7350 -c 1 -b 16 -e signed

# Sound files for the decoder, a tenth of a second or less each, the same bytes
# on every run (no dither, fixed Ogg serial numbers). The 2 parameter bytes go first: the name the file goes by (0 none, 1 .mp3, 2 .m4a, 3 .ogg,
# 4 .opus, 5 .flac, 7 .wav, 8 .aiff, 9 .mp4, 11 .m3u8, 13 .ffconcat) and 1 to
# decode it a second time, directly.
decode=$corpus/DecodeFuzz
rm -f "$decode"/*
tone() {  # tone NAME RATE CHANNELS SECONDS: a rising tone in each channel
  local name=$1 rate=$2 channels=$3 seconds=$4 parts=()
  for ((c = 0; c < channels; c++)); do parts+=(sine $((300 + 110 * c))-$((900 + 70 * c))); done
  sox -R -D -n -r "$rate" -c "$channels" -b 16 "$scratch/$name.wav" synth "$seconds" "${parts[@]}" gain -6
}
decode_seed() {  # decode_seed NAME PARAMETERS FILE
  { printf "$2"; cat "$3"; } >"$decode/$1"
}
ffq() { ffmpeg -nostdin -v error -y "$@"; }

tone st44 44100 2 0.1
tone mono22 22050 1 0.1
tone st48 48000 2 0.05
tone six48 48000 6 0.01

lame --quiet -b 32 --resample 44.1 "$scratch/st44.wav" "$scratch/st44.mp3"
decode_seed mp3-stereo '\x01\x00' "$scratch/st44.mp3"
lame --quiet -b 8 "$scratch/mono22.wav" "$scratch/mono22.mp3"
decode_seed mp3-mono-8000-bare '\x00\x01' "$scratch/mono22.mp3"
head -c $(($(stat -c %s "$scratch/st44.mp3") / 2)) "$scratch/st44.mp3" >"$scratch/cut.mp3"
decode_seed mp3-cut-off '\x01\x00' "$scratch/cut.mp3"
flac -s --best --no-padding "$scratch/st48.wav" -o "$scratch/st48.flac"
decode_seed flac-stereo-48000 '\x05\x01' "$scratch/st48.flac"
oggenc -Q -q 0 -s 1 "$scratch/st44.wav" -o "$scratch/st44.ogg"
decode_seed vorbis-stereo '\x03\x00' "$scratch/st44.ogg"
oggenc -Q -q 0 -s 2 "$scratch/mono22.wav" -o "$scratch/mono22.ogg"
# One stream after another: stereo at 44100 Hz, then mono at 22050 Hz.
cat "$scratch/st44.ogg" "$scratch/mono22.ogg" >"$scratch/chain.ogg"
decode_seed vorbis-chained-rate-and-channels '\x03\x01' "$scratch/chain.ogg"
head -c $(($(stat -c %s "$scratch/chain.ogg") - 300)) "$scratch/chain.ogg" >"$scratch/cut.ogg"
decode_seed vorbis-chained-cut-off '\x00\x00' "$scratch/cut.ogg"
opusenc --quiet --serial 3 --bitrate 12 "$scratch/st48.wav" "$scratch/st48.opus"
decode_seed opus-stereo '\x04\x00' "$scratch/st48.opus"
ffq -i "$scratch/st44.wav" -c:a aac -b:a 24k "$scratch/st44.m4a"
decode_seed aac-m4a '\x02\x01' "$scratch/st44.m4a"
ffq -i "$scratch/mono22.wav" -c:a aac -b:a 16k -f adts "$scratch/mono22.aac"
decode_seed aac-adts-bare '\x00\x00' "$scratch/mono22.aac"
ffq -f lavfi -i testsrc=size=16x16:rate=5 -i "$scratch/mono22.wav" -shortest -c:v mpeg4 -c:a aac -b:a 16k "$scratch/video.mp4"
decode_seed mp4-video-and-sound '\x09\x00' "$scratch/video.mp4"
sox -R -D "$scratch/st48.wav" -r 8000 "$scratch/st8.aiff" trim 0 0.02
decode_seed aiff-stereo-8000 '\x08\x00' "$scratch/st8.aiff"
sox -R -D "$scratch/st48.wav" -b 24 -t wavpcm "$scratch/s24.wav" trim 0 0.01
decode_seed wav-24-bit '\x07\x00' "$scratch/s24.wav"
sox -R -D "$scratch/st48.wav" -e float -b 32 -t wavpcm "$scratch/f32.wav" trim 0 0.01
decode_seed wav-float '\x00\x01' "$scratch/f32.wav"
sox -R -D "$scratch/mono22.wav" -r 96000 -b 24 "$scratch/m96.wav" trim 0 0.01
decode_seed wav-extensible-24-bit-96000 '\x07\x00' "$scratch/m96.wav"
sox -R -D "$scratch/six48.wav" -b 16 -t wav "$scratch/six.wav"
decode_seed wav-extensible-six-channels '\x00\x01' "$scratch/six.wav"
ffq -i "$scratch/st48.wav" -t 0.01 -rf64 always "$scratch/rf64.wav"
decode_seed wav-rf64 '\x07\x00' "$scratch/rf64.wav"
# A WAV of the WAV reader's own, read again through the decoder.
sox -R -D "$scratch/st48.wav" -t wavpcm "$scratch/s16.wav" trim 0 0.01
decode_seed wav-16-bit-twice '\x07\x01' "$scratch/s16.wav"
# Inputs that name further files: refused before they are read.
printf '#EXTM3U\n#EXTINF:1,\nst44.mp3\n' >"$scratch/list.m3u8"
decode_seed playlist '\x0b\x00' "$scratch/list.m3u8"
printf 'ffconcat version 1.0\nfile st44.mp3\nfile st44.ogg\n' >"$scratch/list.ffconcat"
decode_seed concatenation '\x0d\x00' "$scratch/list.ffconcat"

# Command lines, one argument a line, over the target's own small tunes.
cli=$corpus/CliFuzz
printf 'info\na.wav' >"$cli/info"
printf 'info\nc.wav' >"$cli/info-not-a-tune"
printf 'analyze\na.wav\n0\n2047' >"$cli/analyze"
printf 'analyze\na.wav\n100\n1800\n--part\nlow' >"$cli/analyze-part"
printf 'analyze\nb.wav\n0\n499\n--harmonics\noff' >"$cli/analyze-harmonics"
printf 'stretch\na.wav\n1.5\nout.wav' >"$cli/stretch"
printf 'stretch\nb.wav\n0.5\nout.wav' >"$cli/stretch-8-bit"
printf 'play\na.wav' >"$cli/unknown"
