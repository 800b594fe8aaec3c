#!/usr/bin/env python3
"""Reads an exported MIDI file with mido and holds it against what the test
expects: the notes at their tune times, the tempo in force at given ticks,
the time signatures, the program and the track's name, the length in ticks.
Usage: check_midi.py EXPECT.json FILE.mid; prints what differs, exit 1."""
import json
import sys

import mido

TOLERANCE = 0.005  # seconds


def notes_in_seconds(midi):
    """(key, start, end) of every note, in seconds through the tempo map."""
    now, sounding, notes = 0.0, {}, []
    for message in midi:  # delta times in seconds
        now += message.time
        if message.type == 'note_on' and message.velocity > 0:
            sounding.setdefault(message.note, []).append(now)
        elif message.type in ('note_off', 'note_on'):
            notes.append((message.note, sounding[message.note].pop(0), now))
    return sorted(notes, key=lambda n: (n[1], n[0]))


def absolute(track):
    tick = 0
    for message in track:
        tick += message.time
        yield tick, message


def main():
    expect = json.load(open(sys.argv[1]))
    midi = mido.MidiFile(sys.argv[2])
    problems = []
    if midi.type != 1 or len(midi.tracks) != 2:
        problems.append(f'type {midi.type} with {len(midi.tracks)} tracks, not type 1 with 2')
    division = midi.ticks_per_beat

    got = notes_in_seconds(midi)
    want = sorted(((n['key'], n['start'], n['end']) for n in expect['notes']), key=lambda n: (n[1], n[0]))
    if len(got) != len(want):
        problems.append(f'{len(got)} notes, {len(want)} expected')
    for g, w in zip(got, want):
        if g[0] != w[0] or abs(g[1] - w[1]) > TOLERANCE or abs(g[2] - w[2]) > TOLERANCE:
            problems.append(f'note {g} where {w} was expected')

    conductor = list(absolute(midi.tracks[0]))
    tempos = [(t, m.tempo) for t, m in conductor if m.type == 'set_tempo']
    for point in expect['tempos']:
        tick = point['beat'] * division
        in_force = [tempo for t, tempo in tempos if t <= tick]
        exact = point['microseconds']
        if not in_force or abs(in_force[-1] - exact) > max(2.0, exact * 1e-4):
            problems.append(f'tempo at beat {point["beat"]}: {in_force[-1:] } instead of {exact}')
    signatures = [[t / division, m.numerator, m.denominator] for t, m in conductor if m.type == 'time_signature']
    if signatures != expect['signatures']:
        problems.append(f'time signatures {signatures} instead of {expect["signatures"]}')
    end = max(t for t, _ in conductor + list(absolute(midi.tracks[1])))
    if end / division != expect['beats']:
        problems.append(f'{end / division} beats long instead of {expect["beats"]}')

    track = list(absolute(midi.tracks[1]))
    programs = [m.program for _, m in track if m.type == 'program_change']
    names = [m.name for _, m in track if m.type == 'track_name']
    if programs != [expect['program']] or names != [expect['name']]:
        problems.append(f'programs {programs} named {names}, not {expect["program"]} named {expect["name"]}')

    for problem in problems[:20]:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
