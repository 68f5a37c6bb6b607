"""Sound effects synthesised with sox; music loops written sample by sample here and given
their reverb by sox; everything encoded with oggenc.

Effects are mono, music stereo, both 44.1 kHz, peaking at -3 dBFS, with short fades so
nothing clicks. sox runs with -R (its noise generators repeat) so that every run writes
the same samples; oggenc gets a fixed stream serial number for the same reason.
"""
import math
import os
import struct
import subprocess
import wave

RATE = 44100


def sox(*args):
    subprocess.run(['sox', '-R', '-D', '-V1'] + [str(a) for a in args], check=True)


def note(name):
    """Frequency of a note such as 'C5' or 'F#4'."""
    steps = {'C': -9, 'D': -7, 'E': -5, 'F': -4, 'G': -2, 'A': 0, 'B': 2}[name[0]]
    rest = name[1:]
    if rest.startswith('#'):
        steps += 1
        rest = rest[1:]
    return 440.0 * 2 ** ((steps + 12 * (int(rest) - 4)) / 12)


def tone(path, seconds, wave_type, freq, *effects):
    shape = [seconds, wave_type] + ([freq] if freq else [])
    sox('-n', '-r', RATE, '-c', 1, '-b', 16, path, 'synth', *shape, *effects)


def melody(work, path, notes, wave_type, *effects):
    """notes: list of (note name or None for a rest, seconds)."""
    parts = []
    for i, (name, seconds) in enumerate(notes):
        part = os.path.join(work, 'note%d.wav' % i)
        if name is None:
            sox('-n', '-r', RATE, '-c', 1, '-b', 16, part, 'trim', 0, seconds)
        else:
            tone(part, seconds, wave_type, '%.3f' % note(name), 'fade', 'q', 0.004, seconds, seconds * 0.6)
        parts.append(part)
    sox(*parts, path, *effects)


FINISH = ('norm', -3)


def fade(seconds, out=0.05):
    return ('fade', 'q', 0.005, seconds, out)


# name: recipe(work, wav path)
EFFECTS = {
    'jump.ogg': lambda w, p: tone(p, 0.16, 'sine', '300:760', *fade(0.16, 0.06), *FINISH),
    'jump_fat.ogg': lambda w, p: tone(p, 0.24, 'triangle', '140:360', *fade(0.24, 0.08), *FINISH),
    'jump_small.ogg': lambda w, p: tone(p, 0.11, 'sine', '620:1400', *fade(0.11, 0.04), *FINISH),
    'jump_inverse.ogg': lambda w, p: tone(p, 0.16, 'sine', '760:300', *fade(0.16, 0.06), *FINISH),
    'bark_1.ogg': lambda w, p: sox('-n', '-r', RATE, '-c', 1, '-b', 16, p,
                                   'synth', 0.2, 'sawtooth', '520:300', 'synth', 0.2, 'brownnoise', 'mix',
                                   'bandpass', 900, '1.2q', 'tremolo', 38, 60, *fade(0.2, 0.08), *FINISH),
    'die.ogg': lambda w, p: tone(p, 0.55, 'square', '520:110', 'tremolo', 14, 70, 'lowpass', 2200,
                                 *fade(0.55, 0.2), *FINISH),
    'portal.ogg': lambda w, p: tone(p, 0.6, 'sine', '380:1500', 'tremolo', 22, 50, 'echo', 0.8, 0.6, 60, 0.35,
                                    *fade(0.6, 0.25), *FINISH),
    'trophy.ogg': lambda w, p: melody(w, p, [('C6', 0.1), ('E6', 0.1), ('G6', 0.1), ('C7', 0.3)], 'triangle',
                                      'echo', 0.8, 0.5, 80, 0.3, *fade(0.75, 0.2), *FINISH),
    'get_key.ogg': lambda w, p: melody(w, p, [('E6', 0.08), ('B6', 0.22)], 'triangle', *fade(0.3, 0.1), *FINISH),
    'powerup.ogg': lambda w, p: melody(w, p, [('C5', 0.07), ('E5', 0.07), ('G5', 0.07), ('C6', 0.07),
                                              ('E6', 0.07), ('G6', 0.2)], 'square', 'lowpass', 3000,
                                      *fade(0.55, 0.12), *FINISH),
    'explosion.ogg': lambda w, p: tone(p, 0.85, 'brownnoise', '', 'lowpass', 900, 'overdrive', 8,
                                       'fade', 'q', 0.003, 0.85, 0.7, *FINISH),
    'firetrap.ogg': lambda w, p: tone(p, 0.7, 'pinknoise', '', 'bandpass', 1400, '0.8q', 'tremolo', 9, 60,
                                      'fade', 'q', 0.12, 0.7, 0.3, *FINISH),
    'lock.ogg': lambda w, p: sox('-n', '-r', RATE, '-c', 1, '-b', 16, p, 'synth', 0.25, 'square', '190:120',
                                 'synth', 0.25, 'whitenoise', 'mix', 'lowpass', 1600,
                                 'fade', 'q', 0.002, 0.25, 0.2, *FINISH),
    'switch.ogg': lambda w, p: tone(p, 0.09, 'square', '1100:700', 'lowpass', 4000,
                                    'fade', 'q', 0.002, 0.09, 0.06, *FINISH),
    'trampoline.ogg': lambda w, p: tone(p, 0.45, 'sine', '170:430', 'tremolo', 18, 45,
                                        *fade(0.45, 0.2), *FINISH),
    'levelcomplete.ogg': lambda w, p: melody(w, p, [('C5', 0.12), ('E5', 0.12), ('G5', 0.12), ('C6', 0.5)],
                                             'triangle', 'echo', 0.8, 0.5, 90, 0.3, *fade(0.95, 0.3), *FINISH),
    'levellost.ogg': lambda w, p: melody(w, p, [('G4', 0.2), ('E4', 0.2), ('C4', 0.5)], 'triangle',
                                         'tremolo', 6, 30, *fade(0.9, 0.3), *FINISH),
    'button.ogg': lambda w, p: tone(p, 0.05, 'sine', 1250, 'fade', 'q', 0.002, 0.05, 0.035, *FINISH),
    'perfect.ogg': lambda w, p: melody(w, p, [('G6', 0.07), ('C7', 0.07), ('E7', 0.07), ('G7', 0.35)], 'sine',
                                       'echo', 0.8, 0.6, 70, 0.4, *fade(0.85, 0.3), *FINISH),
    'badge_impact_pling.ogg': lambda w, p: tone(p, 0.4, 'pluck', '%.3f' % note('A6'), *fade(0.4, 0.3), *FINISH),
}

# Music: file: (beats per minute, one chord per bar as root note and third in semitones,
# arpeggio of eight offsets from the root). One key per piece: C major and F major.
MUSIC = {
    'menu.ogg': (96, [('C4', 4), ('A3', 3), ('F3', 4), ('G3', 4), ('C4', 4), ('A3', 3), ('D4', 3), ('G3', 4),
                      ('F3', 4), ('G3', 4), ('E4', 3), ('G3', 4)],
                 [0, 7, 12, 7, 'third', 7, 12, 7]),
    'game1.ogg': (112, [('F3', 4), ('D4', 3), ('A#3', 4), ('C4', 4), ('F3', 4), ('D4', 3), ('G3', 3), ('C4', 4),
                        ('A#3', 4), ('C4', 4), ('A3', 3), ('C4', 4)],
                  [0, 7, 'third', 7, 12, 7, 'third', 0]),
}


def _voice(freq, t, kind):
    phase = freq * t
    if kind == 'soft':
        return math.sin(2 * math.pi * phase) + 0.25 * math.sin(4 * math.pi * phase)
    return 0.6 * math.sin(2 * math.pi * phase) + 0.4 * (2 * abs(2 * (phase % 1.0) - 1) - 1)


def _write_music(path, bpm, roots, pattern, repeats):
    """Two copies of the loop (the second one is kept after the reverb) as stereo 16-bit WAV."""
    beat = 60.0 / bpm
    bar_samples = int(round(4 * beat * RATE))
    eighth = bar_samples // 8
    loop = bar_samples * len(roots)
    total = loop * repeats
    left = [0.0] * total
    right = [0.0] * total
    for r in range(repeats):
        for b, (root, third) in enumerate(roots):
            base = note(root)
            start = r * loop + b * bar_samples
            # pad: root, third and fifth held over the bar, fading in and out
            for semis, pan in ((0, 0.5), (third, 0.3), (7, 0.7), (-12, 0.5)):
                f = base * 2 ** (semis / 12)
                for i in range(0, bar_samples):
                    env = min(1.0, i / 3000.0, (bar_samples - i) / 3000.0) * 0.10
                    v = _voice(f, i / RATE, 'soft') * env
                    left[start + i] += v * (1 - pan)
                    right[start + i] += v * pan
            # plucked arpeggio, one note per eighth
            for k, off in enumerate(pattern):
                off = third if off == 'third' else off
                f = base * 2 ** ((off + 12) / 12)
                s0 = start + k * eighth
                pan = 0.35 if k % 2 == 0 else 0.65
                for i in range(0, eighth * 2):
                    if s0 + i >= total:
                        break
                    env = math.exp(-i / (RATE * 0.18)) * min(1.0, i / 200.0) * 0.18
                    v = _voice(f, i / RATE, 'pluck') * env
                    left[s0 + i] += v * (1 - pan)
                    right[s0 + i] += v * pan
    with wave.open(path, 'wb') as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        frames = bytearray()
        for a, b in zip(left, right):
            frames += struct.pack('<hh', int(max(-1, min(1, a)) * 20000), int(max(-1, min(1, b)) * 20000))
        out.writeframes(bytes(frames))
    return loop


def encode(wav, ogg, serial, quality):
    os.makedirs(os.path.dirname(ogg), exist_ok=True)
    subprocess.run(['oggenc', '-Q', '--serial', str(serial), '-q', str(quality), '-o', ogg, wav], check=True)


def make_sounds(data_dir, work_dir):
    """Writes every effect to sfx/ and the music to sfx/bgm/; returns {name: (file, loop)}."""
    made = {}
    serial = 7000
    for name in sorted(EFFECTS):
        wav = os.path.join(work_dir, name + '.wav')
        EFFECTS[name](work_dir, wav)
        serial += 1
        encode(wav, os.path.join(data_dir, 'sfx', name), serial, 3)
        made[name] = ('sfx/' + name, False)
    for name in sorted(MUSIC):
        bpm, roots, pattern = MUSIC[name]
        raw = os.path.join(work_dir, name + '.raw.wav')
        loop = _write_music(raw, bpm, roots, pattern, 2)
        wav = os.path.join(work_dir, name + '.wav')
        # the reverb tail of the first copy runs into the second, so the kept copy loops seamlessly
        sox(raw, wav, 'reverb', 40, 50, 60, 'trim', '%ds' % loop, '%ds' % loop, 'norm', -3)
        serial += 1
        encode(wav, os.path.join(data_dir, 'sfx', 'bgm', name), serial, 1)
        made[name] = ('sfx/bgm/' + name, True)
    return made
