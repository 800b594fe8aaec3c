#!/usr/bin/env python3
"""Holds the MIDI file that MuseScore made of our MusicXML against our own
MIDI file of the same work: the same keys start on the same beats and at the
same times, and end there too but for the one tick that MuseScore leaves
between a note and the next. Usage: compare_with_mscore.py OURS.mid THEIRS.mid."""
import sys

import mido

TOLERANCE = 0.005  # seconds


def notes(path):
    """(key, start beat, end beat, start s, end s) of every note, and a tick in beats."""
    midi = mido.MidiFile(path)
    tempo_map = []
    tick = 0
    for message in mido.merge_tracks(midi.tracks):
        tick += message.time
        if message.type == 'set_tempo':
            tempo_map.append((tick, message.tempo))

    def seconds(at):
        total, last_tick, tempo = 0.0, 0, 500000
        for t, value in tempo_map:
            if t > at:
                break
            total += (t - last_tick) * tempo / midi.ticks_per_beat / 1e6
            last_tick, tempo = t, value
        return total + (at - last_tick) * tempo / midi.ticks_per_beat / 1e6

    found, sounding, tick = [], {}, 0
    for message in mido.merge_tracks(midi.tracks):
        tick += message.time
        if message.type == 'note_on' and message.velocity > 0:
            sounding.setdefault((message.channel, message.note), []).append(tick)
        elif message.type in ('note_off', 'note_on'):
            start = sounding[(message.channel, message.note)].pop(0)
            found.append((message.note, start / midi.ticks_per_beat, tick / midi.ticks_per_beat,
                          seconds(start), seconds(tick)))
    return sorted(found), 1 / midi.ticks_per_beat


def main():
    (ours, _), (theirs, tick) = notes(sys.argv[1]), notes(sys.argv[2])
    problems = []
    if len(ours) != len(theirs):
        problems.append(f'{len(theirs)} notes from MuseScore, {len(ours)} of ours')
    for o, t in zip(ours, theirs):
        if o[0] != t[0] or abs(o[1] - t[1]) > 1e-6 or not 0 <= o[2] - t[2] <= tick * 1.001 \
                or abs(o[3] - t[3]) > TOLERANCE or abs(o[4] - t[4]) > TOLERANCE:
            problems.append(f'MuseScore {t} where ours is {o}')
    for problem in problems[:20]:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
